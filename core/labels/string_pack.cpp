#include "string_pack.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr unsigned kTagBits = 24;
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;

}  // namespace

StringPackBuilder::StringPackBuilder(std::size_t most, std::size_t bytes)
    : kept_(most + most / 2 + 1) {
    std::fill(kept_.begin(), kept_.end(), 0);
    pack_.bytes_.reserve(bytes);
    pack_.ends_.reserve(most + 1);
}

std::size_t StringPackBuilder::Place(std::uint64_t hash) const {
    // The top 32 bits of the hash scaled to the table: a division costs tens of cycles a string.
    // A table of 2^32 places or more takes the remainder.
    const std::uint64_t size = kept_.size();
    return size <= 0xFFFFFFFF ? static_cast<std::size_t>((hash >> 32) * size >> 32)
                              : static_cast<std::size_t>((hash >> kTagBits) % size);
}

void StringPackBuilder::Add(std::string_view string) {
    Pending& pending = pending_[added_ % kAhead];
    // First, as it may grow the table that the place is in.
    if (added_ >= kAhead) Insert(pending);
    const std::uint64_t hash = std::hash<std::string_view>()(string);
    const std::size_t place = Place(hash);
    __builtin_prefetch(&kept_[place]);
    pending = {string, hash, place};
    ++added_;
}

void StringPackBuilder::Insert(const Pending& pending) {
    const std::uint64_t tag = pending.hash & kTagMask;
    std::size_t at = pending.place;
    for (; kept_[at] != 0; at = at + 1 == kept_.size() ? 0 : at + 1) {
        if ((kept_[at] & kTagMask) != tag) continue;
        if (pack_[(kept_[at] >> kTagBits) - 1] == pending.string) return;
    }
    // A table over two thirds full: the strings outnumber what the constructor was told, as
    // when a mapped list changes between its count and its split. A full one would never end
    // the probe above.
    if ((pack_.Size() + 1) * 3 > kept_.size() * 2) {
        Grow();
        at = pending.place;
        while (kept_[at] != 0) at = at + 1 == kept_.size() ? 0 : at + 1;
    }
    kept_[at] = std::uint64_t{pack_.Size() + 1} << kTagBits | tag;
    pack_.bytes_ += pending.string;
    pack_.ends_.push_back(pack_.bytes_.size());
    pack_.max_length_ = std::max(pack_.max_length_, pending.string.size());
}

void StringPackBuilder::Grow() {
    WorkBuffer<std::uint64_t> old(kept_.size() * 2 + 2);
    std::swap(old, kept_);
    std::fill(kept_.begin(), kept_.end(), 0);
    for (const std::uint64_t entry : old) {
        if (entry == 0) continue;
        std::size_t at = Place(std::hash<std::string_view>()(pack_[(entry >> kTagBits) - 1]));
        while (kept_[at] != 0) at = at + 1 == kept_.size() ? 0 : at + 1;
        kept_[at] = entry;
    }
    // The strings still pending were placed in the old table.
    for (Pending& pending : pending_) pending.place = Place(pending.hash);
}

StringPack StringPackBuilder::Take() {
    for (std::size_t k = added_ > kAhead ? added_ - kAhead : 0; k < added_; ++k)
        Insert(pending_[k % kAhead]);
    added_ = 0;
    return std::move(pack_);
}

StringPack PackStrings(std::span<const std::string_view> strings) {
    std::size_t bytes = 0;
    for (const std::string_view s : strings) bytes += s.size();
    StringPackBuilder pack(strings.size(), bytes);
    for (const std::string_view s : strings) pack.Add(s);
    return pack.Take();
}
