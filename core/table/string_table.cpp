/*
 * Gives bounded access to a string table in memory. The constructor reads the record count and
 * works out how many entries really fit; Entry() checks each index against that number, and the
 * offset it returns goes to Text(), which bounds itself. For a mapped file the view also watches
 * the file's cut flag, which callers test through the Check methods.
 */
#include "string_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mapped_file.h"
#include "zelt_error.h"

void SwapInt32(std::uint32_t& value) {
    std::uint32_t swapped = 0;
    for (int i = 0; i < 4; ++i) swapped += ((value >> (8 * i)) & 0xFFu) << (8 * (3 - i));
    value = swapped;
}

std::uint32_t ReadU32BE(std::string_view bytes, std::size_t offset) {
    // The four raw bytes as they lie, then turned around: compilers make one load and a bswap.
    std::uint32_t value;
    // memcpy, because offset need not be aligned for a 32-bit load.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    if constexpr (std::endian::native == std::endian::little) SwapInt32(value);
    return value;
}

std::string_view ReadZString(std::string_view bytes, std::uint32_t offset) {
    if (offset >= bytes.size()) return {};
    const char* start = bytes.data() + offset;
    const std::size_t rest = bytes.size() - offset;
    const void* nul = std::memchr(start, 0, rest);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : rest};
}

StringTable::StringTable(std::string_view bytes, std::string path, const std::atomic<bool>* cut)
    : bytes_(bytes), path_(std::move(path)), cut_(cut) {
    if (bytes_.size() < kHeaderSize) {
        throw ZeltError::Of(ErrorKind::ShortHeader, path_);
    }
    count_ = ReadU32BE(bytes_, 4);
    // A 30-byte file that states 5 records has (30 - 8) / 8 = 2 whole entries.
    whole_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count_, (bytes_.size() - kHeaderSize) / kEntrySize));
}

StringTable::StringTable(const MappedFile& file)
    : StringTable(file.Bytes(), file.Path(), &file.CutFlag()) {
    file_ = &file;
}

void StringTable::CheckIntact() const {
    // Done first, so that a shrink noted here is seen by the flag check.
    if (file_ != nullptr) file_->NoteShrink();
    CheckNotCut();
}

void StringTable::CheckRecordCount() const {
    if (count_ < kRecordCountLimit) return;
    throw ZeltError::Of(ErrorKind::RecordCountTooLarge, path_, count_);
}

TableEntry StringTable::Entry(std::uint32_t index) const {
    // Widened before multiplying, as a large index times 8 would pass 32 bits; worked out before
    // the check so that the error can state it.
    const std::size_t at = kHeaderSize + std::size_t{index} * kEntrySize;
    if (index >= whole_) {
        ZeltError::Facts facts;
        facts.kind = ErrorKind::EntryBeyondEnd;
        facts.path = path_;
        facts.entry = index;
        facts.offset = at;
        facts.number = count_;
        throw ZeltError(std::move(facts));
    }
    return {ReadU32BE(bytes_, at), ReadU32BE(bytes_, at + 4)};
}

void StringTable::ThrowCut() const {
    throw ZeltError::Of(ErrorKind::TableCut, path_);
}
