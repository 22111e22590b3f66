#include "table_pack.h"

#include <algorithm>
#include <array>
#include <limits>

#include "label_dictionary.h"
#include "label_hash.h"
#include "output_file.h"
#include "string_table_writer.h"
#include "zelt_error.h"

namespace {

std::string HashText(std::uint32_t hash) {
    return "0x" + PlainDigits(hash);
}

// text with every LF that has no CR before it turned into CR LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string MisplacedText(const MisplacedRow& row, const StringTable& table,
                          const LabelDictionary* labels) {
    const std::string entry = "entry " + std::to_string(row.index);
    switch (row.kind) {
        case MisplacedRow::Kind::UnknownIndex:
            return entry + " is not in the template, which has " + std::to_string(table.Count()) +
                   " entries";
        case MisplacedRow::Kind::HashMismatch: {
            const std::uint32_t hash = table.Entry(row.index).hash;
            std::string named = HashText(hash);
            if (labels != nullptr && labels->LineOf(hash) != LabelIndex::kNone) {
                std::array<char, 10> fallback{};
                named += " (" + std::string(labels->Lookup(hash, fallback)) + ")";
            }
            return entry + ": hash " + HashText(row.rowHash) + " does not match the template's " +
                   named + ": a translation of another table?";
        }
        case MisplacedRow::Kind::Duplicate:
            return "a second row for " + entry + " (the first is at line " +
                   std::to_string(row.firstLine) + ")";
    }
    return entry;
}

TablePack::TablePack(const StringTable& table) : table_(table) {
    if (table.WholeEntries() < table.Count()) (void)table.Entry(table.WholeEntries());
    texts_.resize(table.Count());
    lines_.resize(table.Count());
}

void TablePack::Place(const TranslationRow& row) {
    if (row.index >= table_.Count()) {
        misplaced_.push_back({MisplacedRow::Kind::UnknownIndex, row.line, row.index});
        return;
    }
    const TableEntry entry = table_.Entry(row.index);
    if (row.hash && *row.hash != entry.hash) {
        misplaced_.push_back({MisplacedRow::Kind::HashMismatch, row.line, row.index, *row.hash});
        return;
    }
    std::uint32_t& line = lines_[row.index];
    if (line != 0) {
        misplaced_.push_back({MisplacedRow::Kind::Duplicate, row.line, row.index, 0, line});
        return;
    }
    line = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(row.line, 1, std::numeric_limits<std::uint32_t>::max()));
    if (row.translation.empty() || row.fuzzy) return;
    const std::string_view original = table_.Text(entry.offset);
    std::string_view text = row.translation;
    // A format without CR gives LF for the CR LF the template's text has.
    if (row.lineEndsLf && original.find("\r\n") != std::string_view::npos &&
        text.find('\n') != std::string_view::npos)
        text = arena_.Keep(WithCrLf(text));
    texts_[row.index] = text;
    ++translated_;
    if (text != original) changed_ = true;
}

std::string_view TablePack::IntendedText(std::uint32_t index) const {
    const std::string_view translation = texts_[index];
    if (translation.data() != nullptr) return translation;
    return table_.Text(table_.Entry(index).offset);
}

void TablePack::WriteTo(Output& out, const std::string& path) const {
    if (!changed_) {
        out.Write(table_.Bytes());
        return;
    }
    StringTableWriter writer(table_.Signature());
    for (std::uint32_t i = 0; i < table_.Count(); ++i)
        writer.AddBorrowed(table_.HashAt(i), IntendedText(i));
    table_.CheckIntact();
    writer.WriteTo(out, path);
}

void TablePack::CheckWritten(std::string_view bytes, const std::string& path) const {
    const auto fail = [&](const std::string& what) {
        return ZeltError::Bad(path, "reading the new table back " + what + "; it was not written");
    };
    if (!changed_) {
        if (bytes != table_.Bytes()) throw fail("does not give the template's bytes");
        return;
    }
    const StringTable written(bytes, path);
    if (written.Signature() != table_.Signature() || written.Count() != table_.Count() ||
        written.WholeEntries() != table_.Count())
        throw fail("does not give the template's header");
    for (std::uint32_t i = 0; i < table_.Count(); ++i) {
        const TableEntry entry = written.Entry(i);
        if (entry.hash != table_.HashAt(i) || written.Text(entry.offset) != IntendedText(i))
            throw fail("gives entry " + std::to_string(i) + " another text");
    }
}
