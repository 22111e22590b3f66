/*
 * Keeps hash-to-line pairs in an open-addressing table with linear probing, each pair packed into
 * one 64-bit slot. Insert grows the table itself, while InsertShared needs Reserve beforehand and
 * SetSize afterwards, since it neither checks for room nor counts. Entries are not removed singly,
 * so a probe may stop at the first empty slot.
 */
#include "label_index.h"

#include <algorithm>
#include <atomic>

#include "parallel_parts.h"

namespace {

// Spreads the hash bits over the slot number, so clustered hashes still scatter.
std::size_t SlotOf(std::uint32_t hash, std::size_t mask) {
    // A product's low bits depend only on its factors' low bits, so the high half is mixed in
    // before the mask.
    return static_cast<std::size_t>((hash ^ (hash >> 16)) * 0x45D9F3Bu) & mask;
}

std::uint32_t HashOf(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}

std::uint32_t LineOf(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
}

}  // namespace

void LabelIndex::Clear() {
    slots_.reset();
    capacity_ = 0;
    size_ = 0;
    mask_ = 0;
}

void LabelIndex::Reserve(std::size_t lines) {
    // At least two slots per line: 1000 lines need 2000, which gives 2048.
    std::size_t capacity = 16;
    while (capacity < lines * 2) capacity *= 2;
    if (capacity <= capacity_) return;
    const std::unique_ptr<std::uint64_t[]> old = std::move(slots_);
    const std::size_t oldCapacity = capacity_;
    // Filled in parts at once: most of the time of a large table goes to its fresh pages.
    slots_.reset(new std::uint64_t[capacity]);
    const unsigned parts = PartsFor(capacity, std::size_t{1} << 18);
    RunParts(parts, [&](unsigned part) {
        std::fill(slots_.get() + capacity * part / parts,
                  slots_.get() + capacity * (part + 1) / parts, kEmpty);
    });
    capacity_ = capacity;
    mask_ = capacity - 1;
    // Insert counts the old entries again, and needs the new capacity and mask in place before it
    // probes.
    size_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        if (LineOf(old[i]) != kNone) Insert(HashOf(old[i]), LineOf(old[i]));
    }
}

void LabelIndex::Insert(std::uint32_t hash, std::uint32_t line) {
    // At least half the slots stay empty, which ends the probe loops here and in Find.
    if ((size_ + 1) * 2 > capacity_) Reserve(size_ + 1);
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        std::uint64_t& slot = slots_[i];
        if (LineOf(slot) == kNone) {
            slot = SlotValue(hash, line);
            ++size_;
            return;
        }
        if (HashOf(slot) == hash) {
            if (line < LineOf(slot)) slot = SlotValue(hash, line);
            return;
        }
    }
}

bool LabelIndex::InsertShared(std::uint32_t hash, std::uint32_t line) {
    const std::uint64_t value = SlotValue(hash, line);
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        std::atomic_ref<std::uint64_t> slot(slots_[i]);
        std::uint64_t seen = slot.load(std::memory_order_relaxed);
        for (;;) {
            if (LineOf(seen) == kNone) {
                if (slot.compare_exchange_weak(seen, value, std::memory_order_relaxed)) return true;
                continue;  // seen now holds what another thread put there
            }
            // A taken slot never changes its hash, only its line, so moving on cannot miss this
            // hash.
            if (HashOf(seen) != hash) break;
            if (line >= LineOf(seen)) return false;
            if (slot.compare_exchange_weak(seen, value, std::memory_order_relaxed)) return false;
        }
    }
}

std::uint32_t LabelIndex::Find(std::uint32_t hash) const {
    if (size_ == 0) return kNone;
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        const std::uint64_t slot = slots_[i];
        if (LineOf(slot) == kNone) return kNone;
        if (HashOf(slot) == hash) return LineOf(slot);
    }
}

void LabelIndex::Prefetch(std::uint32_t hash) const {
    if (capacity_ != 0) __builtin_prefetch(&slots_[SlotOf(hash, mask_)]);
}
