#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Maps a label hash to the earliest line that has it. Open addressing over a power-of-two
// table, built in one pass, by one thread or by several at once.
class LabelIndex {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Clear();
    void Reserve(std::size_t lines);
    void Insert(std::uint32_t hash, std::uint32_t line);  // keeps an earlier line of that hash
    // The same, safe beside other InsertShared calls once Reserve has made room for every line;
    // true when the hash took a new slot. SetSize then records how many did.
    bool InsertShared(std::uint32_t hash, std::uint32_t line);
    void SetSize(std::size_t size) { size_ = size; }
    std::uint32_t Find(std::uint32_t hash) const;  // the line, or kNone
    void Prefetch(std::uint32_t hash) const;       // cache hint for a later Find
    std::size_t Size() const { return size_; }

  private:
    // Hash (low half) and line (high half) side by side, so a probe touches one cache line and
    // a slot changes in one atomic step.
    static constexpr std::uint64_t kEmpty = std::uint64_t{kNone} << 32;
    static std::uint64_t SlotValue(std::uint32_t hash, std::uint32_t line) {
        return (std::uint64_t{line} << 32) | hash;
    }
    std::unique_ptr<std::uint64_t[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};
