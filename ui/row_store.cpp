/*
 * Packs a row's caption and text into one record and keeps a pointer to it per row. Append and
 * SetLabel both write through Keep, which takes its bytes from Allocate; Label and Text decode the
 * record on each call. The views they return point into the blocks and hold until Clear, since no
 * record is moved or overwritten.
 */
#include "row_store.h"

#include <cstring>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Starting a new shared block gives up the old one's tail; as larger records never come there,
// that tail is always under a quarter of a block.
constexpr std::size_t kOwnBlockFrom = kBlockSize / 4;  // larger records get a block of their own

// Sizes are written seven bits a byte, low bits first, the top bit marking that more follow:
// one byte for the usual caption and text, and any size still fits.
std::size_t SizeBytes(std::size_t size) {
    std::size_t bytes = 1;
    for (; size >= 0x80; size >>= 7) ++bytes;
    return bytes;
}

char* WriteSize(char* at, std::size_t size) {
    // Size 300 becomes two bytes: 0xAC (its low seven bits, 0x2C, plus the top bit), then 0x02.
    for (; size >= 0x80; size >>= 7) *at++ = static_cast<char>((size & 0x7F) | 0x80);
    *at++ = static_cast<char>(size);
    return at;
}

const char* ReadSize(const char* at, std::size_t& size) {
    size = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        size |= std::size_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return at;
    }
}

struct Slices {
    std::string_view label;
    std::string_view text;
};

Slices ReadRecord(const char* at) {
    std::size_t labelSize = 0;
    std::size_t textSize = 0;
    at = ReadSize(at, labelSize);
    at = ReadSize(at, textSize);
    return {{at, labelSize}, {at + labelSize, textSize}};
}

}  // namespace

void RowStore::Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    count_ = 0;
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_ = nullptr;
    freeSize_ = 0;
}

char* RowStore::Allocate(std::size_t size) {
    // free_ and freeSize_ stay as they are, so later small records go on filling the current
    // shared block.
    if (size >= kOwnBlockFrom)
        return blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
    if (size > freeSize_) {
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockSize)).get();
        freeSize_ = kBlockSize;
    }
    char* at = free_;
    free_ += size;
    freeSize_ -= size;
    return at;
}

const char* RowStore::Keep(std::string_view label, std::string_view text) {
    char* const record =
        Allocate(SizeBytes(label.size()) + SizeBytes(text.size()) + label.size() + text.size());
    char* at = WriteSize(WriteSize(record, label.size()), text.size());
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!label.empty()) std::memcpy(at, label.data(), label.size());
    if (!text.empty()) std::memcpy(at + label.size(), text.data(), text.size());
    return record;
}

void RowStore::Append(std::string_view label, std::string_view text) {
    // Rows 0, 65536, 131072 and so on each open a chunk, which must exist before Record(count_)
    // indexes it.
    if (count_ % kChunkRows == 0)
        chunks_.push_back(std::make_unique_for_overwrite<const char*[]>(kChunkRows));
    Record(count_) = Keep(label, text);
    ++count_;
}

void RowStore::SetLabel(std::size_t row, std::string_view label) {
    // Text(row) is a view into the old record, still intact while Keep copies it to fresh bytes.
    Record(row) = Keep(label, Text(row));
}

std::string_view RowStore::Label(std::size_t row) const {
    return ReadRecord(Record(row)).label;
}

std::string_view RowStore::Text(std::size_t row) const {
    return ReadRecord(Record(row)).text;
}
