#include "state_set.h"

#include <atomic>
#include <bit>

namespace {

int SlotBits(std::size_t capacity) {
    const std::size_t wanted = capacity < 8 ? 16 : std::bit_ceil(capacity * 2);
    return std::countr_zero(wanted);
}

}  // namespace

StateSet::StateSet(std::size_t capacity) {
    const int bits = SlotBits(capacity);
    slots_.assign(std::size_t{1} << bits, kEmpty);
    mask_ = slots_.size() - 1;
    shift_ = 32 - bits;
}

std::size_t StateSet::BytesFor(std::size_t capacity) {
    return (std::size_t{1} << SlotBits(capacity)) * sizeof(std::uint32_t);
}

void StateSet::Insert(std::uint32_t state) {
    if (state == kEmpty) {
        has_empty_.store(true, std::memory_order_relaxed);
        return;
    }
    for (std::size_t i = Home(state);; i = (i + 1) & mask_) {
        std::atomic_ref<std::uint32_t> slot(slots_[i]);
        std::uint32_t key = slot.load(std::memory_order_relaxed);
        if (key == kEmpty && slot.compare_exchange_strong(key, state, std::memory_order_relaxed))
            return;
        if (key == state) return;
    }
}
