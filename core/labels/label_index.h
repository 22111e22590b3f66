#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Maps a label hash to the earliest line that has it. Open addressing over a power-of-two
// table, built in one pass.
class LabelIndex {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Clear();
    void Reserve(std::size_t lines);
    void Insert(std::uint32_t hash, std::uint32_t line);  // keeps an earlier line of that hash
    std::uint32_t Find(std::uint32_t hash) const;         // the line, or kNone
    void Prefetch(std::uint32_t hash) const;              // cache hint for a later Find
    std::size_t Size() const { return size_; }

  private:
    // Hash and line side by side, so a probe touches one cache line.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t line;  // kNone marks an empty slot
    };
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};
