#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Output;

// Writes a string table: the header with the given signature and the number of entries, the
// entries in the order added, then the string pool, in which identical texts are stored once,
// each with its NUL. Entries can also point anywhere (AddAt) and raw bytes can follow the pool
// (AppendRaw), for layouts that only hand-made or damaged tables have.
class StringTableWriter {
  public:
    // The first four bytes of signature (padded with NUL bytes when shorter).
    explicit StringTableWriter(std::string_view signature = "ZELT");

    // An entry whose text goes into the pool; the bytes are copied.
    void Add(std::uint32_t hash, std::string_view text);
    // The same, with the bytes only referenced: they must stay valid until the table is written.
    void AddBorrowed(std::uint32_t hash, std::string_view text);
    // An entry whose text offset is stored as given, counted from the start of the file.
    void AddAt(std::uint32_t hash, std::uint32_t offset);
    // Bytes placed after everything pooled so far, as they are (no NUL is added).
    void AppendRaw(std::string_view bytes);

    // The count the header states, when it is not the number of entries: a damaged table whose
    // entry table is cut short, or whose count is out of range.
    void SetRecordCount(std::uint32_t count) { recordCount_ = count; }

    std::size_t EntryCount() const { return entries_.size(); }
    // Where the pool begins: right after the entry table.
    std::uint64_t PoolStart() const;
    std::uint64_t Size() const { return PoolStart() + poolSize_; }

    // The whole table. A pooled text whose offset would pass 0x7FFFFFFF, or more entries than a
    // record count can hold, throw ZeltError BadInput naming path.
    void WriteTo(Output& out, const std::string& path = {}) const;
    std::string Bytes() const;

  private:
    struct Entry {
        std::uint32_t hash;
        std::uint32_t offset;  // pooled: counted from the pool's start; else from the file's
        bool pooled;
    };
    struct Segment {
        std::string_view bytes;
        std::uint64_t offset;  // counted from the pool's start
        bool nul;              // a pooled text, written with its NUL; else raw bytes
    };
    std::uint32_t Pool(std::string_view text, bool copy);  // the text's offset in the pool
    void Rehash();

    char signature_[4];
    std::optional<std::uint32_t> recordCount_;
    std::vector<Entry> entries_;
    std::vector<Segment> segments_;
    std::deque<std::string> copies_;
    // Open addressing over texts already pooled: (hash of the text, segment index + 1).
    std::vector<std::uint64_t> slots_;
    std::size_t pooledTexts_ = 0;
    std::uint64_t poolSize_ = 0;
};
