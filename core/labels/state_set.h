#pragma once

// A set of 32-bit hash states for the search's inner loop, where nearly every lookup misses:
// a bit filter of 16 bits per state answers most misses from one word (and is a quarter of the
// table's size, so it stays in cache longer), then open addressing with linear probing, at most
// half full. Several threads may insert at once; lookups start once every insert is done.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class StateSet {
  public:
    explicit StateSet(std::size_t capacity);  // room for this many distinct states
    ~StateSet();
    StateSet(const StateSet&) = delete;
    StateSet& operator=(const StateSet&) = delete;

    void Insert(std::uint32_t state);

    bool Contains(std::uint32_t state) const {
        if (state == kEmpty) return has_empty_.load(std::memory_order_relaxed);
        const std::uint32_t bit = FilterBit(state);
        if (((filter_[bit >> 6] >> (bit & 63)) & 1) == 0) return false;
        for (std::size_t i = Home(state);; i = (i + 1) & mask_) {
            const std::uint32_t key = slots_[i];
            if (key == state) return true;
            if (key == kEmpty) return false;
        }
    }

    // Brings the filter word that a lookup of state starts at towards the cache.
    void Prefetch(std::uint32_t state) const {
        __builtin_prefetch(&filter_[FilterBit(state) >> 6]);
    }

    // The bytes of a set made for this capacity, for choosing a size before building.
    static std::size_t BytesFor(std::size_t capacity);

  private:
    static constexpr std::uint32_t kEmpty = 0;  // what fresh pages hold

    // Multiplicative hashing: the states of one target's tails differ in low bits only.
    std::size_t Home(std::uint32_t state) const { return (state * 0x9E3779B1u) >> shift_; }
    // Another multiplier, so that filter and table collisions are independent.
    std::uint32_t FilterBit(std::uint32_t state) const {
        return (state * 0x85EBCA6Bu) >> filter_shift_;
    }

    // Fresh zero pages from the system, in huge pages where it grants them: the table is
    // probed at random, so most probes would otherwise also miss the address cache.
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    std::uint32_t* slots_;
    std::uint64_t* filter_;  // eight bits per slot, after the slots in the same mapping
    std::size_t mask_;
    int shift_, filter_shift_;
    std::atomic<bool> has_empty_{false};  // the state kEmpty itself, which marks a free slot
};
