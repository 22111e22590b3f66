#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class MappedFile;

// The layout of a string table: an 8-byte header (signature, record count), the entry table
// of 8-byte entries (label hash, text offset), and texts anywhere, each up to its NUL byte.
// Every number is 32-bit big-endian.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kEntrySize = 8;
constexpr std::uint32_t kRecordCountLimit = 0x20000000u;   // counts at or above are refused
constexpr std::uint32_t kLargestTextOffset = 0x7FFFFFFFu;  // the largest offset a writer uses

// Reverses the four bytes of a 32-bit value in place.
void SwapInt32(std::uint32_t& value);

// The big-endian u32 at offset; the caller has checked that offset + 4 <= bytes.size().
std::uint32_t ReadU32BE(std::string_view bytes, std::size_t offset);

// The entry text at offset: its bytes up to the first NUL or the end of the file; an offset at
// or beyond the end gives the empty text.
std::string_view ReadZString(std::string_view bytes, std::uint32_t offset);

struct TableEntry {
    std::uint32_t hash;
    std::uint32_t offset;
};

// A read-only view of a string table's bytes. Every read is bounded here: the header when the
// view is made, each entry by Entry(), each text by Text(). The bytes must outlive the view.
class StringTable {
  public:
    // path names the table in errors. cut, when given, is the flag a mapping raises when its
    // file is cut short underneath it (see MappedFile). Throws ZeltError ShortHeader.
    explicit StringTable(std::string_view bytes, std::string path = {},
                         const std::atomic<bool>* cut = nullptr);
    explicit StringTable(const MappedFile& file);

    const std::string& Path() const { return path_; }
    std::string_view Bytes() const { return bytes_; }
    std::string_view Signature() const { return bytes_.substr(0, 4); }
    std::uint32_t Count() const { return count_; }
    // Entries whose 8 bytes lie inside the file: Count() unless the entry table is cut short.
    std::uint32_t WholeEntries() const { return whole_; }

    // Throws ZeltError RecordCountTooLarge for a count at or above kRecordCountLimit.
    void CheckRecordCount() const;
    // Entry index (0-based); throws ZeltError EntryBeyondEnd from WholeEntries() on.
    TableEntry Entry(std::uint32_t index) const;
    // The hash alone, for index < WholeEntries() (lookahead that must not throw).
    std::uint32_t HashAt(std::uint32_t index) const {
        return ReadU32BE(bytes_, kHeaderSize + std::size_t{index} * kEntrySize);
    }
    std::string_view Text(std::uint32_t offset) const { return ReadZString(bytes_, offset); }
    // Throws ZeltError TableCut once the file was cut short while mapped, as far as a read
    // found out: for each entry.
    void CheckNotCut() const {
        if (cut_ != nullptr && cut_->load(std::memory_order_relaxed)) ThrowCut();
    }
    // The same, and also when a mapped file is now shorter than its mapping, which no read
    // shows: bytes past the new end in its last page read as zeros. For the end of a reading.
    void CheckIntact() const;

  private:
    [[noreturn]] void ThrowCut() const;

    std::string_view bytes_;
    std::string path_;
    const std::atomic<bool>* cut_;
    const MappedFile* file_ = nullptr;  // the mapping the bytes are, when made from one
    std::uint32_t count_ = 0;
    std::uint32_t whole_ = 0;
};
