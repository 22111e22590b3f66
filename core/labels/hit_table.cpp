#include "hit_table.h"

#include <algorithm>
#include <utility>

#include "label_hash.h"

HitTable::HitTable(std::span<const std::uint32_t> targets, std::size_t max_per_hash)
    : targets_(targets),
      max_per_hash_(max_per_hash),
      keep_(max_per_hash == 0 ? 0 : max_per_hash + 1),
      bucket_(targets.size(), 0),
      stripes_(std::make_unique<Stripe[]>(kStripes)) {}

void HitTable::Add(std::size_t target, std::string name) {
    Stripe& stripe = stripes_[target % kStripes];
    const std::lock_guard<std::mutex> lock(stripe.lock);
    std::uint32_t& index = bucket_[target];
    if (index == 0) {
        stripe.buckets.emplace_back();
        index = static_cast<std::uint32_t>(stripe.buckets.size());
    }
    Bucket& bucket = stripe.buckets[index - 1];
    ++bucket.hits;
    Keep(bucket.names, std::move(name));
}

// The smallest keep_ names stay whatever the order they come in: a name is dropped or pushed
// out only by keep_ smaller ones, which stay.
void HitTable::Keep(std::vector<std::string>& names, std::string name) const {
    const auto at = std::lower_bound(names.begin(), names.end(), name, FoldedNameLess{});
    if (at != names.end() && !FoldedLess(name, *at)) {
        // One name in two spellings. Byte order puts a-z after A-Z: the greater spelling has
        // lower case where they first differ.
        if (*at < name) *at = std::move(name);
        return;
    }
    const auto position = at - names.begin();
    if (keep_ != 0 && names.size() == keep_) {
        if (at == names.end()) return;
        names.pop_back();
    }
    // Grown by doubling as usual, but never past the limit.
    if (keep_ != 0 && names.size() == names.capacity())
        names.reserve(std::min(keep_, std::max<std::size_t>(4, names.size() * 2)));
    names.insert(names.begin() + position, std::move(name));
}

std::vector<LabelHashHits> HitTable::Take() {
    std::size_t hit = 0;
    for (std::size_t k = 0; k < kStripes; ++k) hit += stripes_[k].buckets.size();
    std::vector<LabelHashHits> hashes;
    hashes.reserve(hit);
    for (std::size_t target = 0; target < targets_.size(); ++target) {
        if (bucket_[target] == 0) continue;
        Bucket& bucket = stripes_[target % kStripes].buckets[bucket_[target] - 1];
        LabelHashHits hits{targets_[target], bucket.hits, std::move(bucket.names), false};
        if (max_per_hash_ != 0 && hits.names.size() > max_per_hash_) {
            hits.names.resize(max_per_hash_);
            hits.more = true;
        }
        hashes.push_back(std::move(hits));
    }
    return hashes;
}
