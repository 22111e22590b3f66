// The label report, names appended to a list, and hash lists, on arbitrary bytes. The bytes
// are the list; every third line's hash and each 4-byte word of them are a table's hashes.
// The report is checked against the index itself, the appended list against the index built
// from it, and a hash list that parses against its own rewriting.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hash_list.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "label_list_append.h"
#include "label_report.h"
#include "zelt_error.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

TableHashes Table(const LabelNames& names, std::string_view bytes) {
    TableHashes table{"t.ZELT", 0, {}};
    for (std::size_t i = 0; i < names.Count(); i += 3)
        table.hashes.push_back(HashLabel(names.Line(i)));
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = i; k < i + 4; ++k)
            word = word << 8 | static_cast<unsigned char>(bytes[k]);
        table.hashes.push_back(word);
    }
    table.entries = static_cast<std::uint32_t>(table.hashes.size());
    std::sort(table.hashes.begin(), table.hashes.end());
    table.hashes.erase(std::unique(table.hashes.begin(), table.hashes.end()), table.hashes.end());
    return table;
}

void CheckReport(const LabelDictionary& labels, const TableHashes& table) {
    const LabelNames& names = labels.Names();
    const std::vector<TableHashes> tables = {table};
    const LabelReport report = BuildLabelReport(names, tables);
    std::uint64_t named = 0;
    for (const std::uint32_t hash : table.hashes) {
        const bool isNamed = labels.LineOf(hash) != LabelIndex::kNone;
        named += isNamed ? 1 : 0;
        Check(isNamed != std::binary_search(report.unnamed.begin(), report.unnamed.end(), hash));
    }
    Check(report.total.named == named && report.total.unnamed == table.hashes.size() - named);

    // Each indexed line that is not the one its hash finds has exactly one reason, against an
    // earlier line of its hash; the one it finds is unused exactly when no entry has its hash.
    std::vector<int> reasons(names.Count(), 0);
    for (const ListFinding& f : report.findings) {
        Check(f.line < names.Count() && f.hash == HashLabel(names.Line(f.line)));
        const std::uint32_t winner = labels.LineOf(f.hash);
        switch (f.kind) {
            case ListFinding::Kind::Unused:
                Check(winner == f.line);
                Check(!std::binary_search(table.hashes.begin(), table.hashes.end(), f.hash));
                break;
            case ListFinding::Kind::LastLine:
                Check(f.line + std::size_t{1} == names.Count() && !names.Line(f.line).empty());
                break;
            default:
                Check(f.other < f.line && winner != f.line && winner <= f.other);
                Check(HashLabel(names.Line(f.other)) == f.hash);
                ++reasons[f.line];
                break;
        }
    }
    for (std::size_t i = 0; i + 1 < names.Count(); ++i)
        Check(reasons[i] == (labels.LineOf(HashLabel(names.Line(i))) == i ? 0 : 1));
}

void CheckAppend(const LabelNames& names, std::string_view list) {
    std::vector<std::string> added;
    for (std::size_t i = 0; i < names.Count() && added.size() < 4; i += 2)
        added.emplace_back(names.Line(i));
    added.emplace_back("appended");
    LabelDictionary after;
    after.LoadBytes(ListWithNames(list, added));
    after.BuildIndex();
    for (std::size_t i = 0; i + 1 < names.Count(); ++i)
        Check(after.Names().Line(i) == names.Line(i));
    for (const std::string& name : added) Check(after.LineOf(HashLabel(name)) != LabelIndex::kNone);
    Check(after.Names().Line(after.Names().Count() - 1).empty());
}

void CheckHashList(std::string_view bytes) {
    std::vector<std::uint32_t> hashes;
    try {
        hashes = ParseHashList(bytes, "h");
    } catch (const ZeltError& error) {
        Check(error.facts().line.has_value());
        return;
    }
    Check(ParseHashList(HashListText(hashes), "h") == hashes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LabelDictionary labels;
    labels.LoadBytes(std::string(bytes));
    if (labels.Names().Count() > 0) labels.BuildIndex();
    CheckReport(labels, Table(labels.Names(), bytes));
    // ListWithNames takes lists without NUL, as zelt crack refuses the others.
    if (bytes.find('\0') == std::string_view::npos) CheckAppend(labels.Names(), bytes);
    CheckHashList(bytes);
    return 0;
}
