#include "label_report.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "hash_sort.h"
#include "label_hash.h"
#include "label_names.h"
#include "string_table.h"

namespace {

// The sorted, distinct union of sorted, distinct hash lists.
std::vector<std::uint32_t> Union(std::span<const TableHashes> tables) {
    if (tables.size() == 1) return tables[0].hashes;
    std::vector<std::uint32_t> all;
    for (const TableHashes& table : tables)
        all.insert(all.end(), table.hashes.begin(), table.hashes.end());
    SortHashes(all);
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// How many of the sorted, distinct hashes are in the sorted, distinct set.
std::uint64_t CountIn(const std::vector<std::uint32_t>& hashes,
                      const std::vector<std::uint32_t>& set) {
    std::uint64_t count = 0;
    auto s = set.begin();
    for (const std::uint32_t hash : hashes) {
        while (s != set.end() && *s < hash) ++s;
        if (s == set.end()) break;
        if (*s == hash) ++count;
    }
    return count;
}

TableCoverage Coverage(std::string path, std::uint64_t entries,
                       const std::vector<std::uint32_t>& hashes,
                       const std::vector<std::uint32_t>& named) {
    TableCoverage coverage{std::move(path), entries, hashes.size(), CountIn(hashes, named), 0};
    coverage.unnamed = coverage.distinctHashes - coverage.named;
    return coverage;
}

// The lines of one hash, in line order: the first wins, every later one is measured against
// the earliest line with its bytes, then with its folded name, then against the winner.
void JudgeGroup(const LabelNames& names, std::uint32_t hash, std::span<const std::uint32_t> lines,
                std::vector<ListFinding>& findings) {
    std::unordered_map<std::string_view, std::uint32_t> exact;
    std::unordered_map<std::string, std::uint32_t> folded;
    for (const std::uint32_t line : lines) {
        const std::string_view name = names.Line(line);
        const auto [same, isNew] = exact.emplace(name, line);
        const auto [alike, isNewName] = folded.emplace(FoldedName(name), line);
        if (line == lines.front()) continue;
        if (!isNew) {
            findings.push_back({ListFinding::Kind::Repeat, line, same->second, hash});
        } else if (!isNewName) {
            findings.push_back({ListFinding::Kind::CaseOnlyDuplicate, line, alike->second, hash});
        } else {
            findings.push_back({ListFinding::Kind::Collision, line, lines.front(), hash});
        }
    }
}

}  // namespace

TableHashes ReadTableHashes(const StringTable& table) {
    TableHashes read;
    read.path = table.Path();
    read.entries = table.Count();
    const std::uint32_t whole = table.WholeEntries();
    read.hashes.reserve(whole);
    for (std::uint32_t i = 0; i < whole; ++i) read.hashes.push_back(table.HashAt(i));
    if (whole < table.Count()) (void)table.Entry(whole);  // throws EntryBeyondEnd
    table.CheckIntact();
    SortHashes(read.hashes);
    read.hashes.erase(std::unique(read.hashes.begin(), read.hashes.end()), read.hashes.end());
    return read;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

LabelReport BuildLabelReport(const LabelNames& names, std::span<const TableHashes> tables) {
    LabelReport report;
    const std::size_t count = names.Count();
    report.lines = count;
    report.indexed = count == 0 ? 0 : count - 1;

    // Every line as (hash, line), sorted: the lines of one hash side by side, earliest first.
    std::vector<std::uint64_t> keyed(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = std::uint64_t{HashLabel(names.Line(i))} << 32 | i;
    SortByUpperHalf(keyed);

    // The hashes the index names: those of every line but the last.
    std::vector<std::uint32_t> named;
    named.reserve(count);
    for (const std::uint64_t key : keyed) {
        const auto hash = static_cast<std::uint32_t>(key >> 32);
        if (static_cast<std::uint32_t>(key) + std::uint64_t{1} == count) continue;
        if (named.empty() || named.back() != hash) named.push_back(hash);
    }

    const std::vector<std::uint32_t> all = Union(tables);
    std::uint64_t entries = 0;
    for (const TableHashes& table : tables) {
        report.tables.push_back(Coverage(table.path, table.entries, table.hashes, named));
        entries += table.entries;
    }
    report.total = Coverage({}, entries, all, named);
    std::set_difference(all.begin(), all.end(), named.begin(), named.end(),
                        std::back_inserter(report.unnamed));

    // The last line is judged on its own: it never wins whatever it holds.
    std::vector<std::uint32_t> group;
    auto seen = all.begin();  // groups come in hash order, so the tables' hashes are merged in
    for (std::size_t k = 0; k < count;) {
        const auto hash = static_cast<std::uint32_t>(keyed[k] >> 32);
        group.clear();
        for (; k < count && static_cast<std::uint32_t>(keyed[k] >> 32) == hash; ++k) {
            const auto line = static_cast<std::uint32_t>(keyed[k]);
            if (line + std::size_t{1} != count) group.push_back(line);
        }
        if (group.empty()) continue;
        while (seen != all.end() && *seen < hash) ++seen;
        if (seen == all.end() || *seen != hash)
            report.findings.push_back({ListFinding::Kind::Unused, group.front(), 0, hash});
        if (group.size() > 1) JudgeGroup(names, hash, group, report.findings);
    }
    if (count > 0 && !names.Line(count - 1).empty()) {
        const auto line = static_cast<std::uint32_t>(count - 1);
        report.findings.push_back(
            {ListFinding::Kind::LastLine, line, line, HashLabel(names.Line(line))});
    }
    std::sort(report.findings.begin(), report.findings.end(),
              [](const ListFinding& a, const ListFinding& b) {
                  return a.line != b.line ? a.line < b.line : a.kind < b.kind;
              });
    return report;
}
