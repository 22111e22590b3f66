#include "table_pack.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "csv_format.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "output_file.h"
#include "parallel_parts.h"
#include "zelt_error.h"

namespace {

constexpr std::uint32_t kCheckStep = 8192;  // entries read back between releases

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

// True when a row's source is the template's text, CR aside: PO writes CR LF as LF, and
// spreadsheets write a cell's line breaks as LF.
bool SameText(std::string_view source, std::string_view text) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;; ++i, ++j) {
        while (i < source.size() && source[i] == '\r') ++i;
        while (j < text.size() && text[j] == '\r') ++j;
        if (i == source.size() || j == text.size()) return i == source.size() && j == text.size();
        if (source[i] != text[j]) return false;
    }
}

// True when lf is crlf with each CR LF written as LF.
bool SameButForCrLf(std::string_view lf, std::string_view crlf) {
    std::size_t i = 0;
    for (std::size_t j = 0; j < crlf.size(); ++i, ++j) {
        if (crlf[j] == '\r' && j + 1 < crlf.size() && crlf[j + 1] == '\n') ++j;
        if (i == lf.size() || lf[i] != crlf[j]) return false;
    }
    return i == lf.size();
}

// A row that changes its entry: one that is translated and not a guess. Only such rows are
// judged by their source text, since a row that places nothing cannot misplace anything.
bool Places(const TranslationRow& row) {
    return !row.translation.empty() && !row.fuzzy;
}

void AppendU32BE(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

std::uint32_t LineNumber(std::uint64_t line) {
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(line, 1, std::numeric_limits<std::uint32_t>::max()));
}

// table, once its entry table is known to be whole: the arrays per entry are sized by its
// record count, which a damaged header can make half a billion in a file of a few bytes.
const StringTable& WholeEntryTable(const StringTable& table) {
    if (table.WholeEntries() < table.Count()) (void)table.Entry(table.WholeEntries());
    return table;
}

}  // namespace

std::string MisplacedText(const MisplacedRow& row, const StringTable& table,
                          const LabelDictionary* labels) {
    std::string entry = "entry " + std::to_string(row.index);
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
        case MisplacedRow::Kind::SourceMismatch:
            return entry +
                   ": the row names no label hash, and its source text is not the "
                   "template's: a translation of another table, or of another version?";
        case MisplacedRow::Kind::Duplicate:
            return "a second row for " + entry + " (the first is at line " +
                   std::to_string(row.firstLine) + ")";
    }
    return entry;
}

TablePack::TablePack(const StringTable& table)
    : table_(WholeEntryTable(table)), texts_(table.Count()), lines_(table.Count()) {
    arenas_.emplace_back();
}

bool TablePack::Claim(const TranslationRow& row, const TableEntry& entry, bool guarded,
                      TextArena& arena, std::uint32_t& translated, bool& changed) {
    std::uint32_t expected = 0;
    if (!std::atomic_ref<std::uint32_t>(lines_[row.index])
             .compare_exchange_strong(expected, LineNumber(row.line), std::memory_order_relaxed))
        return false;
    if (row.translation.empty() || row.fuzzy) return true;
    const std::string_view original = table_.Text(entry.offset);
    std::string_view text = guarded ? CsvUnguarded(row.translation) : row.translation;
    // LF stands for the CR LF the template's text has, unless the translation spells out CR.
    // A translation that is the template's text so written keeps it as it is, also where it
    // mixes CR LF with LF.
    if (row.lineEndsLf && original.find("\r\n") != std::string_view::npos &&
        text.find('\n') != std::string_view::npos && text.find('\r') == std::string_view::npos)
        text = SameButForCrLf(text, original) ? original : arena.Keep(WithCrLf(text));
    texts_[row.index] = {text.data(), text.size()};
    ++translated;
    if (text != original) changed = true;
    return true;
}

std::optional<MisplacedRow> TablePack::Misfit(const TranslationRow& row, TableEntry& entry,
                                              bool& guarded) const {
    guarded = false;
    if (row.index >= table_.Count())
        return MisplacedRow{MisplacedRow::Kind::UnknownIndex, row.line, row.index};
    entry = table_.Entry(row.index);
    if (row.hash && *row.hash != entry.hash)
        return MisplacedRow{MisplacedRow::Kind::HashMismatch, row.line, row.index, *row.hash};
    if (!row.hash && row.source && Places(row)) {
        const std::string_view text = table_.Text(entry.offset);
        if (SameText(*row.source, text)) return std::nullopt;
        // csv2po keeps the apostrophe that the CSV export puts before a text that looks like a
        // formula, in the source and in a translation made from it.
        const std::string_view unguarded = CsvUnguarded(*row.source);
        guarded = unguarded.size() < row.source->size() && SameText(unguarded, text);
        if (!guarded) return MisplacedRow{MisplacedRow::Kind::SourceMismatch, row.line, row.index};
    }
    return std::nullopt;
}

void TablePack::Place(const TranslationRow& row) {
    TableEntry entry{};
    bool guarded = false;
    if (const std::optional<MisplacedRow> wrong = Misfit(row, entry, guarded)) {
        misplaced_.push_back(*wrong);
        return;
    }
    if (!Claim(row, entry, guarded, arenas_.front(), translated_, changed_))
        misplaced_.push_back(
            {MisplacedRow::Kind::Duplicate, row.line, row.index, 0, lines_[row.index]});
}

void TablePack::Read(const TranslationFormat& format, std::string_view bytes,
                     const std::string& path, unsigned parts) {
    if (parts == 0) parts = PartsFor(bytes.size(), std::size_t{4} << 20);
    if (parts > 1) {
        std::vector<TextArena> arenas(parts);
        std::vector<Placer> placers;
        placers.reserve(parts);
        for (unsigned part = 0; part < parts; ++part) placers.emplace_back(*this);
        const std::optional<LinesBefore> before = format.parseInParts(
            bytes, path, arenas,
            [&](unsigned part, const TranslationRow& row) { placers[part].Place(row); });
        if (before && !Failed()) {
            Gather(placers, *before);
            for (TextArena& arena : arenas) arenas_.push_back(std::move(arena));
            return;
        }
        Reset();
    }
    format.parse(bytes, path, arenas_.front(), [&](const TranslationRow& row) { Place(row); });
}

void TablePack::Placer::Place(const TranslationRow& row) {
    if (pack_.Failed()) return;
    TableEntry entry{};
    bool guarded = false;
    if (const std::optional<MisplacedRow> wrong = pack_.Misfit(row, entry, guarded)) {
        misplaced_.push_back(*wrong);
        return;
    }
    if (pack_.Claim(row, entry, guarded, arena_, translated_, changed_))
        claimed_.push_back(row.index);
    else
        pack_.failed_.store(true, std::memory_order_relaxed);
}

void TablePack::Gather(std::vector<Placer>& placers, const LinesBefore& before) {
    // Parts that no piece came to placed nothing.
    for (std::size_t part = 0; part < before.size(); ++part) {
        Placer& placer = placers[part];
        for (MisplacedRow& row : placer.misplaced_) row.line += before[part];
        for (const std::uint32_t index : placer.claimed_)
            lines_[index] = LineNumber(std::uint64_t{lines_[index]} + before[part]);
    }
    for (Placer& placer : placers) {
        misplaced_.insert(misplaced_.end(), placer.misplaced_.begin(), placer.misplaced_.end());
        arenas_.push_back(std::move(placer.arena_));
        translated_ += placer.translated_;
        changed_ = changed_ || placer.changed_;
    }
}

void TablePack::Reset() {
    texts_.Clear();
    lines_.Clear();
    misplaced_.clear();
    arenas_.clear();
    arenas_.emplace_back();
    failed_ = false;
    translated_ = 0;
    changed_ = false;
}

std::string_view TablePack::IntendedText(std::uint32_t index) const {
    const Text translation = texts_[index];
    if (translation.data != nullptr) return {translation.data, translation.size};
    return table_.Text(table_.Entry(index).offset);
}

void TablePack::WriteTo(Output& out, const std::string& path) const {
    // A template cut short underneath reads as zeros past its new end, which the new table
    // would carry, or cannot be written from at all (the system's copy of pages that are gone
    // fails with EFAULT): the cut is told, not what it did to the output.
    try {
        WriteTable(out, path);
    } catch (const ZeltError&) {
        table_.CheckIntact();
        throw;
    }
    table_.CheckIntact();
}

void TablePack::WriteTable(Output& out, const std::string& path) const {
    if (!changed_) {
        out.Write(table_.Bytes());
        return;
    }
    const std::uint32_t count = table_.Count();
    const std::uint64_t start = kHeaderSize + std::uint64_t{kEntrySize} * count;
    const unsigned parts = PartsFor(count, 1 << 16);
    const auto range = [&](unsigned part) {
        return std::pair<std::uint32_t, std::uint32_t>(count * std::uint64_t{part} / parts,
                                                       count * std::uint64_t{part + 1} / parts);
    };

    // Each text's hash and size, worked out in parts. A size held at 0xFFFFFFFF stands for any
    // larger text: no such text fits, and the sum of sizes below must still show it.
    ZeroedArray<std::uint32_t> hashes(count), sizes(count);
    RunParts(parts, [&](unsigned part) {
        const std::hash<std::string_view> hash;
        for (auto [i, end] = range(part); i < end; ++i) {
            const std::string_view text = IntendedText(i);
            hashes[i] = static_cast<std::uint32_t>(hash(text));
            sizes[i] = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(text.size(), std::numeric_limits<std::uint32_t>::max()));
        }
    });
    // Each entry's owner: the first entry with the same text. A part takes the hashes that
    // fall to it, in entry order, so equal texts always meet in the same part.
    ZeroedArray<std::uint32_t> owner(count);
    RunParts(parts, [&](unsigned part) {
        std::size_t capacity = 16;
        while (capacity < std::size_t{count} * 2 / parts + 16) capacity *= 2;
        std::vector<std::uint32_t> slots(capacity);  // 1 + the owner; 0 is empty
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t h = hashes[i];
            if ((std::uint64_t{h} * parts) >> 32 != part) continue;
            for (std::size_t at = h & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
                const std::uint32_t slot = slots[at];
                if (slot == 0) {
                    slots[at] = i + 1;
                    owner[i] = i;
                    break;
                }
                const std::uint32_t other = slot - 1;
                if (hashes[other] == h && sizes[other] == sizes[i] &&
                    IntendedText(other) == IntendedText(i)) {
                    owner[i] = other;
                    break;
                }
            }
        }
    });
    // The pool holds each owner's text in entry order: offsets by a sum over the parts, then
    // every entry takes its owner's.
    std::vector<std::uint64_t> partSize(parts);
    RunParts(parts, [&](unsigned part) {
        std::uint64_t size = 0;
        for (auto [i, end] = range(part); i < end; ++i)
            if (owner[i] == i) size += std::uint64_t{sizes[i]} + 1;
        partSize[part] = size;
    });
    std::uint64_t poolSize = 0;
    for (std::uint64_t& size : partSize) {
        const std::uint64_t before = poolSize;
        poolSize += size;
        size = before;  // now where the part's texts begin
    }
    ZeroedArray<std::uint32_t> offsets(count);  // counted from the pool's start
    std::vector<std::uint64_t> lastText(parts);
    RunParts(parts, [&](unsigned part) {
        std::uint64_t at = partSize[part];
        for (auto [i, end] = range(part); i < end; ++i) {
            if (owner[i] != i) continue;
            offsets[i] = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(at, std::numeric_limits<std::uint32_t>::max()));
            lastText[part] = at;
            at += std::uint64_t{sizes[i]} + 1;
        }
    });
    const std::uint64_t last = *std::max_element(lastText.begin(), lastText.end());
    if (count > 0 && (start + last > kLargestTextOffset || start + poolSize > (1ull << 32)))
        throw ZeltError::Bad(path, "the texts do not fit: a text offset would pass 0x7FFFFFFF");
    RunParts(parts, [&](unsigned part) {
        for (auto [i, end] = range(part); i < end; ++i)
            if (owner[i] != i) offsets[i] = offsets[owner[i]];
    });

    std::string batch(table_.Signature());
    AppendU32BE(batch, count);
    out.Write(batch);
    ZeroedArray<char> entries(std::size_t{kEntrySize} * count);
    RunParts(parts, [&](unsigned part) {
        for (auto [i, end] = range(part); i < end; ++i) {
            char* at = entries.begin() + std::size_t{kEntrySize} * i;
            const std::uint32_t values[2] = {table_.HashAt(i),
                                             static_cast<std::uint32_t>(start + offsets[i])};
            for (int v = 0; v < 2; ++v)
                for (int b = 0; b < 4; ++b)
                    at[4 * v + b] = static_cast<char>(values[v] >> (24 - 8 * b));
        }
    });
    out.Write({entries.begin(), entries.size()});
    static constexpr char kNul[1] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        if (owner[i] != i) continue;
        out.Write(IntendedText(i));
        out.Write({kNul, 1});
    }
}

void TablePack::CheckWritten(std::string_view bytes, const std::string& path,
                             const std::function<void(std::string_view)>& done) const {
    const auto fail = [&](const std::string& what) {
        table_.CheckIntact();  // a template cut short since the write differs for that alone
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
    // In parts at once; what a step of entries read is let go after it, so the new table
    // never has to be in memory whole.
    const std::uint32_t count = table_.Count();
    const unsigned parts = PartsFor(count, 1 << 16);
    std::vector<std::optional<std::uint32_t>> wrong(parts);
    RunParts(parts, [&](unsigned part) {
        const std::uint32_t begin = count * std::uint64_t{part} / parts;
        const std::uint32_t end = count * std::uint64_t{part + 1} / parts;
        for (std::uint32_t step = begin; step < end; step += kCheckStep) {
            const std::uint32_t stop = std::min(end, step + kCheckStep);
            std::size_t low = bytes.size(), high = 0;
            for (std::uint32_t i = step; i < stop; ++i) {
                const TableEntry entry = written.Entry(i);
                const std::string_view text = written.Text(entry.offset);
                if (entry.hash != table_.HashAt(i) || text != IntendedText(i)) {
                    wrong[part] = i;
                    return;
                }
                low = std::min<std::size_t>(low, entry.offset);
                high = std::max<std::size_t>(high, entry.offset + text.size() + 1);
            }
            if (done) {
                done(bytes.substr(kHeaderSize + std::size_t{kEntrySize} * step,
                                  std::size_t{kEntrySize} * (stop - step)));
                if (low < high) done(bytes.substr(low, std::min(high, bytes.size()) - low));
            }
        }
    });
    for (const std::optional<std::uint32_t>& index : wrong)
        if (index) throw fail("gives entry " + std::to_string(*index) + " another text");
}
