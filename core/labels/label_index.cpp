#include "label_index.h"

namespace {

// Spreads the hash bits over the slot number, so clustered hashes still scatter.
std::size_t SlotOf(std::uint32_t hash, std::size_t mask) {
    return static_cast<std::size_t>((hash ^ (hash >> 16)) * 0x45D9F3Bu) & mask;
}

}  // namespace

void LabelIndex::Clear() {
    slots_.clear();
    size_ = 0;
    mask_ = 0;
}

void LabelIndex::Reserve(std::size_t lines) {
    std::size_t capacity = 16;
    while (capacity < lines * 2) capacity *= 2;
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{0, kNone});
    mask_ = capacity - 1;
    size_ = 0;
    for (const Slot& slot : old) {
        if (slot.line != kNone) Insert(slot.hash, slot.line);
    }
}

void LabelIndex::Insert(std::uint32_t hash, std::uint32_t line) {
    if ((size_ + 1) * 2 > slots_.size()) Reserve(size_ + 1);
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (slot.line == kNone) {
            slot = Slot{hash, line};
            ++size_;
            return;
        }
        if (slot.hash == hash) {
            if (line < slot.line) slot.line = line;
            return;
        }
    }
}

std::uint32_t LabelIndex::Find(std::uint32_t hash) const {
    if (size_ == 0) return kNone;
    for (std::size_t i = SlotOf(hash, mask_);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.line == kNone) return kNone;
        if (slot.hash == hash) return slot.line;
    }
}

void LabelIndex::Prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[SlotOf(hash, mask_)]);
}
