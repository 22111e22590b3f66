/*
 * Splits a label list into lines, indexes the lines by hash and turns a hash back into its text.
 * The names own the bytes, while the index holds just hashes and line numbers, so an index is
 * meaningful only together with the names it was built from. BuildLabelIndex has to run before
 * LookupLabel can find a name, and again once the names change. Lookups compare hashes and not
 * text, so labels with equal hashes all resolve to the earliest of them.
 */
#include "label_dictionary.h"

#include <cstring>
#include <utility>

#include "conversion_view.h"
#include "file_io.h"
#include "label_hash.h"
#include "zelt_error.h"

namespace {

// Calls line(offset, length) for every line of text by the list's line rules.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& line) {
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t start = pos;
        while (pos < n && text[pos] != '\r' && text[pos] != '\n') ++pos;
        line(start, pos - start);
        // Stepping over one CR and then one LF makes CR LF a single line end: "a\r\n\nb" gives the
        // slices (0,1), (3,0) and (4,1), the middle one an empty line.
        if (pos < n && text[pos] == '\r') ++pos;
        if (pos < n && text[pos] == '\n') ++pos;
    }
}

std::string_view UpToFirstNul(std::string_view bytes) {
    // An empty view may carry a null pointer, which memchr must not see.
    if (bytes.empty()) return bytes;
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    if (!nul) return bytes;
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

// Spreads the hash bits over the slot number, so clustered hashes still scatter.
std::size_t SlotOf(std::uint32_t hash, std::size_t mask) {
    return static_cast<std::size_t>((hash ^ (hash >> 16)) * 0x45D9F3Bu) & mask;
}

}  // namespace

LabelNames::LabelNames(std::string bytes) : bytes_(std::move(bytes)) {
    // Cut before splitting, since the slices are offsets into this final text.
    bytes_.resize(UpToFirstNul(bytes_).size());
    ForEachLine(bytes_, [this](std::size_t offset, std::size_t length) {
        lines_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
    });
}

std::string_view LabelNames::Line(std::size_t index) const {
    const Slice& s = lines_[index];
    return std::string_view(bytes_).substr(s.offset, s.length);
}

void LabelNames::PrefetchSlice(std::size_t index) const {
    __builtin_prefetch(&lines_[index]);
}

void LabelNames::PrefetchBytes(std::size_t index) const {
    __builtin_prefetch(bytes_.data() + lines_[index].offset);
}

// The views point into the caller's bytes, which must outlive them; LabelNames keeps its own copy
// of the text instead.
std::vector<std::string_view> SplitLabelLines(std::string_view bytes) {
    const std::string_view text = UpToFirstNul(bytes);
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::size_t offset, std::size_t length) {
        lines.push_back(text.substr(offset, length));
    });
    return lines;
}

LabelNames LoadLabelNames(const std::string& path) {
    LockedInputFile file(path, LockMode::Shared);
    std::string bytes = file.TakeBytes();
    file.Close();
    return LabelNames(std::move(bytes));
}

void LabelIndex::Clear() {
    slots_.clear();
    size_ = 0;
    mask_ = 0;
}

void LabelIndex::Reserve(std::size_t lines) {
    // At least two slots per line, rounded up to a power of two so that mask_ can wrap a probe: 9
    // lines need 18 slots and get 32.
    std::size_t capacity = 16;
    while (capacity < lines * 2) capacity *= 2;
    // The table never shrinks here, and one that is already large enough keeps its entries in
    // place.
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{0, kNone});
    mask_ = capacity - 1;
    // Insert counts the entries again as they move. It cannot grow the table during this loop,
    // because the old entries fill less than half of the new one.
    size_ = 0;
    for (const Slot& slot : old) {
        if (slot.line != kNone) Insert(slot.hash, slot.line);
    }
}

void LabelIndex::Insert(std::uint32_t hash, std::uint32_t line) {
    // Keeps at least half the slots empty, which is what ends the probe loops here and in Find.
    // With 16 slots the ninth hash calls Reserve(9) and gets 32; a cleared table gets its first 16
    // here. It must precede SlotOf, as growing changes mask_.
    if ((size_ + 1) * 2 > slots_.size()) Reserve(size_ + 1);
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (slot.line == kNone) {
            slot = Slot{hash, line};
            ++size_;
            return;
        }
        if (slot.hash == hash) {
            // Taking the smaller line makes the result independent of the order of the inserts.
            if (line < slot.line) slot.line = line;
            return;
        }
    }
}

std::uint32_t LabelIndex::Find(std::uint32_t hash) const {
    // A cleared table has no slots at all, so probing it would read out of bounds.
    if (size_ == 0) return kNone;
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.line == kNone) return kNone;
        if (slot.hash == hash) return slot.line;
    }
}

void LabelIndex::Prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[SlotOf(hash, mask_)]);
}

void BuildLabelIndex(const LabelNames& names, LabelIndex& index, ConversionView& view) {
    const std::string savedTitle = view.Title();
    view.SetTitle(savedTitle + " [Please, Wait!]");
    try {
        index.Clear();
        if (names.Count() == 0) throw ZeltError("List index out of bounds (0)");
        // A list of one line therefore gives an empty index, and every lookup falls back to
        // digits.
        const std::size_t indexed = names.Count() - 1;
        index.Reserve(indexed);
        // Hashes run a few lines ahead of the inserts, so each slot is near when it is needed.
        constexpr std::size_t kAhead = 8;
        std::array<std::uint32_t, kAhead> ahead{};
        for (std::size_t i = 0; i < kAhead && i < indexed; ++i) {
            ahead[i] = HashLabel(names.Line(i));
            index.Prefetch(ahead[i]);
        }
        for (std::size_t i = 0; i < indexed; ++i) {
            const std::uint32_t hash = ahead[i % kAhead];
            if (i + kAhead < indexed) {
                ahead[i % kAhead] = HashLabel(names.Line(i + kAhead));
                index.Prefetch(ahead[i % kAhead]);
            }
            index.Insert(hash, static_cast<std::uint32_t>(i));
            view.ProcessMessages();
        }
    } catch (...) {
        // Only the title is restored; lines inserted before the exception stay in the index.
        view.SetTitle(savedTitle);
        throw;
    }
    view.SetTitle(savedTitle);
}

std::string_view LookupLabel(const LabelIndex& index, const LabelNames& names, std::uint32_t hash,
                             std::array<char, 10>& fallback) {
    const std::uint32_t line = index.Find(hash);
    if (line != LabelIndex::kNone) return names.Line(line);
    fallback[0] = '0';
    fallback[1] = 'x';
    WriteHexDigits(hash, fallback.data() + 2);
    return {fallback.data(), fallback.size()};
}
