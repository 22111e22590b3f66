/*
 * Collects entries and texts in memory and writes them as one string table. Adding a text looks it
 * up among the pooled ones and stores its offset counted from the pool's start, because the pool
 * follows the entry table, whose length is known only once the last entry is in. WriteTo() adds
 * the pool's start to those offsets and sends header, entries and segments in that order. Its own
 * limit checks come before the first write, so a table they refuse leaves no partial output.
 */
#include "string_table_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "output_file.h"
#include "string_table.h"
#include "zelt_error.h"

namespace {

std::uint32_t TextHash(std::string_view text) {
    // FNV-1a: only for finding equal texts, never stored in a table.
    std::uint32_t h = 2166136261u;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

void AppendU32BE(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace

StringTableWriter::StringTableWriter(std::string_view signature) {
    std::memset(signature_, 0, sizeof signature_);
    std::memcpy(signature_, signature.data(), std::min(signature.size(), sizeof signature_));
}

void StringTableWriter::Add(std::uint32_t hash, std::string_view text) {
    entries_.push_back({hash, Pool(text, true), true});
}

void StringTableWriter::AddBorrowed(std::uint32_t hash, std::string_view text) {
    entries_.push_back({hash, Pool(text, false), true});
}

void StringTableWriter::AddAt(std::uint32_t hash, std::uint32_t offset) {
    entries_.push_back({hash, offset, false});
}

void StringTableWriter::AppendRaw(std::string_view bytes) {
    copies_.emplace_back(bytes);
    // Raw bytes get no slot, so a later equal text is not matched with them.
    segments_.push_back({copies_.back(), poolSize_, false});
    poolSize_ += bytes.size();
}

std::uint64_t StringTableWriter::PoolStart() const {
    return kHeaderSize + std::uint64_t{kEntrySize} * entries_.size();
}

void StringTableWriter::Rehash() {
    // Starts at 64 and doubles, staying a power of two, which the masks here and in Pool() need.
    std::size_t capacity = std::max<std::size_t>(64, slots_.size() * 2);
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(capacity, 0);
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        // The upper half of a slot is the text's hash, so no text is read again.
        for (std::size_t i = (slot >> 32) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
            if (slots_[i] == 0) {
                slots_[i] = slot;
                break;
            }
        }
    }
}

std::uint32_t StringTableWriter::Pool(std::string_view text, bool copy) {
    // At most half the slots are filled, so the probe below meets an empty one: the 33rd text
    // turns 64 slots into 128.
    if ((pooledTexts_ + 1) * 2 > slots_.size()) Rehash();
    const std::uint32_t h = TextHash(text);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) break;
        if ((slot >> 32) != h) continue;
        const std::size_t segment = static_cast<std::uint32_t>(slot) - 1;
        // Equal hashes do not prove equal texts, so the bytes decide.
        if (segments_[segment].bytes == text)
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(
                segments_[segment].offset, std::numeric_limits<std::uint32_t>::max()));
    }
    // Offsets past 32 bits are caught when the table is written.
    const auto offset = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(poolSize_, std::numeric_limits<std::uint32_t>::max()));
    std::string_view kept = text;
    if (copy) {
        // A deque does not move its strings when it grows at the end, so views into them stay
        // valid.
        copies_.emplace_back(text);
        kept = copies_.back();
    }
    segments_.push_back({kept, poolSize_, true});
    // The size after the push is the index plus one, which keeps a used slot apart from an empty
    // 0.
    slots_[i] = (std::uint64_t{h} << 32) | static_cast<std::uint32_t>(segments_.size());
    ++pooledTexts_;
    // One more for the NUL: pooling "ab", "c" and "ab" gives offsets 0, 3 and 0 and a pool of 5
    // bytes.
    poolSize_ += text.size() + 1;
    return offset;
}

void StringTableWriter::WriteTo(Output& out, const std::string& path) const {
    if (entries_.size() >= kRecordCountLimit)
        throw ZeltError::Bad(
            path, "too many entries for a string table (" + std::to_string(entries_.size()) + ")");
    const std::uint64_t start = PoolStart();
    if (!segments_.empty()) {
        std::uint64_t lastPooled = 0;
        // Offsets only grow, so the last pooled one is the largest.
        for (const Segment& segment : segments_)
            if (segment.nul) lastPooled = segment.offset;
        if (start + lastPooled > kLargestTextOffset || start + poolSize_ > (std::uint64_t{1} << 32))
            throw ZeltError::Bad(path, "the texts do not fit: a text offset would pass 0x7FFFFFFF");
    }
    std::string head(signature_, sizeof signature_);
    AppendU32BE(head, recordCount_.value_or(static_cast<std::uint32_t>(entries_.size())));
    out.Write(head);
    std::string table;
    table.reserve(std::min<std::size_t>(entries_.size(), 1 << 16) * kEntrySize);
    for (const Entry& entry : entries_) {
        AppendU32BE(table, entry.hash);
        // Three entries put the pool at 8 + 3 * 8 = 32, so pool offset 3 is written as 35.
        AppendU32BE(table,
                    entry.pooled ? static_cast<std::uint32_t>(start + entry.offset) : entry.offset);
        if (table.size() >= (std::size_t{1} << 20)) {
            out.Write(table);
            table.clear();
        }
    }
    out.Write(table);
    static constexpr char kNul[1] = {};
    for (const Segment& segment : segments_) {
        out.Write(segment.bytes);
        if (segment.nul) out.Write({kNul, 1});
    }
}

std::string StringTableWriter::Bytes() const {
    StringOutput out;
    WriteTo(out);
    return std::move(out.Bytes());
}
