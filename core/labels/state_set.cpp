/*
 * Builds the table and its filter in one anonymous mapping, whose zero pages already read as free
 * slots and clear bits. The constructor fixes the size for good, since Insert never grows the
 * table and needs a free slot to end its probe. Inserts from several threads meet only in atomic
 * operations on single words.
 */
#include "state_set.h"

#include <sys/mman.h>

#include <atomic>
#include <bit>
#include <new>

namespace {

// The power of two lets a mask wrap the probe: a capacity of 1000 gives 2048 slots, so 11.
int SlotBits(std::size_t capacity) {
    const std::size_t wanted = capacity < 8 ? 16 : std::bit_ceil(capacity * 2);
    return std::countr_zero(wanted);
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

StateSet::StateSet(std::size_t capacity) {
    const int bits = SlotBits(capacity);
    const std::size_t table = (std::size_t{1} << bits) * sizeof(std::uint32_t);
    const std::size_t bytes = table + table / 4;
    // The spare huge page leaves room to move the start up to a boundary without running past the
    // mapping.
    mapped_ = bytes + (bytes >= kHugePage ? kHugePage : 0);
    mapping_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) throw std::bad_alloc();
    // The table starts on a huge-page boundary inside the mapping, so it can live in huge pages.
    char* start = static_cast<char*>(mapping_);
    if (bytes >= kHugePage) {
        const auto misalignment = reinterpret_cast<std::uintptr_t>(start) & (kHugePage - 1);
        if (misalignment != 0) start += kHugePage - misalignment;
        ::madvise(start, bytes, MADV_HUGEPAGE);
    }
    slots_ = reinterpret_cast<std::uint32_t*>(start);
    filter_ = reinterpret_cast<std::uint64_t*>(start + table);
    mask_ = (std::size_t{1} << bits) - 1;
    shift_ = 32 - bits;
    filter_shift_ = 32 - (bits + 3);
}

StateSet::~StateSet() {
    ::munmap(mapping_, mapped_);
}

std::size_t StateSet::BytesFor(std::size_t capacity) {
    return (std::size_t{1} << SlotBits(capacity)) * sizeof(std::uint32_t) * 5 / 4;
}

void StateSet::Insert(std::uint32_t state) {
    if (state == kEmpty) {
        has_empty_.store(true, std::memory_order_relaxed);
        return;
    }
    const std::uint32_t bit = FilterBit(state);
    std::atomic_ref<std::uint64_t>(filter_[bit >> 6])
        .fetch_or(std::uint64_t{1} << (bit & 63), std::memory_order_relaxed);
    for (std::size_t i = Home(state);; i = (i + 1) & mask_) {
        std::atomic_ref<std::uint32_t> slot(slots_[i]);
        std::uint32_t key = slot.load(std::memory_order_relaxed);
        // A failed exchange loads the winner's state into key, so the next test sees whether
        // another thread has just stored this same state. A weak exchange could fail on a free
        // slot and leave a gap that ends lookups too early.
        if (key == kEmpty && slot.compare_exchange_strong(key, state, std::memory_order_relaxed))
            return;
        if (key == state) return;
    }
}
