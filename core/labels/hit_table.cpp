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
    Keep(bucket, std::move(name));
}

namespace {

// FoldedLess, and of spellings of one name the greater in byte order first: a-z come after A-Z,
// so it is the one with lower case where they first differ, the one kept.
bool KeptFirst(const std::string& a, const std::string& b) {
    if (FoldedLess(a, b)) return true;
    return !FoldedLess(b, a) && b < a;
}

// For neighbours in KeptFirst order, where a is never the greater name.
bool SameName(const std::string& a, const std::string& b) {
    return !FoldedLess(a, b);
}

// How many names added since the last merge a bucket of `sorted` names holds unmerged: none
// while it is small, where a merge costs little and every name takes memory, then a quarter.
std::size_t Unmerged(std::size_t sorted) {
    return sorted >= 32 ? sorted / 4 : 0;
}

}  // namespace

// The smallest keep_ names stay whatever the order they come in: a name is dropped only when
// keep_ smaller ones are kept, and those stay.
void HitTable::Keep(Bucket& bucket, std::string name) const {
    std::vector<std::string>& names = bucket.names;
    if (keep_ != 0 && bucket.sorted == keep_ && FoldedLess(names[keep_ - 1], name)) return;
    // Grown by doubling as usual, but never past what the limit lets the bucket hold.
    const std::size_t most = keep_ + Unmerged(keep_) + 1;
    if (keep_ != 0 && names.size() == names.capacity())
        names.reserve(std::min(most, std::max<std::size_t>(4, names.size() * 2)));
    names.push_back(std::move(name));
    if (names.size() - bucket.sorted > Unmerged(bucket.sorted)) Merge(bucket);
}

void HitTable::Merge(Bucket& bucket) const {
    std::vector<std::string>& names = bucket.names;
    const auto added = names.begin() + static_cast<std::ptrdiff_t>(bucket.sorted);
    std::sort(added, names.end(), KeptFirst);
    std::inplace_merge(names.begin(), added, names.end(), KeptFirst);
    names.erase(std::unique(names.begin(), names.end(), SameName), names.end());
    if (keep_ != 0 && names.size() > keep_) names.resize(keep_);
    bucket.sorted = names.size();
}

std::vector<LabelHashHits> HitTable::Take() {
    std::size_t hit = 0;
    for (std::size_t k = 0; k < kStripes; ++k) hit += stripes_[k].buckets.size();
    std::vector<LabelHashHits> hashes;
    hashes.reserve(hit);
    for (std::size_t target = 0; target < targets_.size(); ++target) {
        if (bucket_[target] == 0) continue;
        Bucket& bucket = stripes_[target % kStripes].buckets[bucket_[target] - 1];
        if (bucket.sorted < bucket.names.size()) Merge(bucket);
        LabelHashHits hits{targets_[target], bucket.hits, std::move(bucket.names), false};
        if (max_per_hash_ != 0 && hits.names.size() > max_per_hash_) {
            hits.names.resize(max_per_hash_);
            hits.more = true;
        }
        hashes.push_back(std::move(hits));
    }
    return hashes;
}
