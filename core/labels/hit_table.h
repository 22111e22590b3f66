#pragma once

// The hits of one search as its threads find them: per target its count and its smallest
// distinct names. One table that every thread adds to, not one per thread: those would each
// keep up to max_per_hash + 1 names of every hash, and merging them delays the end of a search,
// a stopped one too, by seconds. Hits are rare next to candidates, so a lock per group of
// targets costs nothing measurable; only when nearly every candidate hits one of a few hashes
// do the threads queue for their locks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "label_search.h"

class HitTable {
  public:
    // targets: sorted and distinct, and outliving the table. max_per_hash: 0 for all names.
    HitTable(std::span<const std::uint32_t> targets, std::size_t max_per_hash);

    // One hitting candidate of targets[target]. Threads may add at once; the names kept do not
    // depend on the order of the adds.
    void Add(std::size_t target, std::string name);

    // The targets hit, by hash, with at most max_per_hash names each. Called once, after the
    // last Add; the table is left without names.
    std::vector<LabelHashHits> Take();

  private:
    struct Bucket {
        std::uint64_t hits = 0;
        // names[0, sorted): distinct, in FoldedLess order, at most keep_. The rest came since, in
        // any order, and are merged in once they are too many (see Unmerged): a hash with many
        // names costs a sort now and then, not a move of all its names at every add.
        std::vector<std::string> names;
        std::size_t sorted = 0;
    };
    // A lock and the buckets of the targets it guards, on a cache line of its own.
    struct alignas(64) Stripe {
        std::mutex lock;
        std::vector<Bucket> buckets;
    };
    static constexpr std::size_t kStripes = 256;

    void Keep(Bucket& bucket, std::string name) const;
    void Merge(Bucket& bucket) const;

    std::span<const std::uint32_t> targets_;
    std::size_t max_per_hash_;
    std::size_t keep_;  // max_per_hash + 1, so that one more name tells of the rest; 0: all
    // Per target: 1 + its bucket's index in the stripe target % kStripes; 0 until it is hit.
    // Each entry is written only under its stripe's lock.
    std::vector<std::uint32_t> bucket_;
    std::unique_ptr<Stripe[]> stripes_;
};
