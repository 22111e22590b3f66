#pragma once

// A set of 32-bit hash states for the search's inner loop: open addressing with linear probing,
// at most half full, so a miss usually costs one cache line. Several threads may insert at
// once; lookups start once every insert is done.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class StateSet {
  public:
    explicit StateSet(std::size_t capacity);  // room for this many distinct states
    StateSet(const StateSet&) = delete;
    StateSet& operator=(const StateSet&) = delete;

    void Insert(std::uint32_t state);

    bool Contains(std::uint32_t state) const {
        if (state == kEmpty) return has_empty_.load(std::memory_order_relaxed);
        for (std::size_t i = Home(state);; i = (i + 1) & mask_) {
            const std::uint32_t key = slots_[i];
            if (key == state) return true;
            if (key == kEmpty) return false;
        }
    }

    // Brings the line that a lookup of state starts at towards the cache.
    void Prefetch(std::uint32_t state) const { __builtin_prefetch(&slots_[Home(state)]); }

    std::size_t Bytes() const { return slots_.size() * sizeof(std::uint32_t); }

    // The bytes of a set made for this capacity, for choosing a size before building.
    static std::size_t BytesFor(std::size_t capacity);

  private:
    static constexpr std::uint32_t kEmpty = 0;

    // Multiplicative hashing: the states of one target's tails differ in low bits only.
    std::size_t Home(std::uint32_t state) const { return (state * 0x9E3779B1u) >> shift_; }

    std::vector<std::uint32_t> slots_;
    std::size_t mask_;
    int shift_;
    std::atomic<bool> has_empty_{false};  // the state kEmpty itself, which marks a free slot
};
