#pragma once

// The search for names whose label hash is one of a set of targets, over every candidate of a
// pattern. Two tricks make it fast, on all cores:
//  - the running hash state of a prefix is computed once and reused for every continuation;
//  - meet in the middle: the closing mix and every per-byte step are bijections, so each
//    target is walked back over every combination of the last slots (the tail) into a table
//    of needed states, and each prefix is then looked up once instead of hashing every tail.
// How many slots go to the tail is chosen by cost: table size against prefix lookups.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "label_pattern.h"

// Counters a search keeps up to date for another thread to read while it runs.
struct LabelSearchProgress {
    std::atomic<std::uint64_t> candidates{0};  // candidates tried so far
    std::atomic<std::uint64_t> hits{0};        // candidates so far whose hash is a target
};

struct LabelSearchOptions {
    unsigned threads = 0;                     // 0: one per hardware thread
    std::size_t max_per_hash = 0;             // names kept per hash, smallest first; 0: all
    const std::atomic<bool>* stop = nullptr;  // when set, the search ends with its hits so far
    LabelSearchProgress* progress = nullptr;
    // The number of trailing slots of the search plan (see PlanLabelSearch) walked back from
    // the targets; unset, the cheapest is chosen. For measuring one split against another.
    std::optional<std::size_t> tail_slots;
};

struct LabelHashHits {
    std::uint32_t hash = 0;
    std::uint64_t hits = 0;  // hitting candidates; a name made twice counts twice
    // Distinct names, at most max_per_hash, in FoldedLess order. Spellings that differ only in
    // the case of A-Z are one name: the one kept has lower case where they first differ.
    std::vector<std::string> names;
    bool more = false;  // further distinct names were left out by max_per_hash
};

struct LabelSearchResult {
    std::vector<LabelHashHits> hashes;  // the targets hit, sorted by hash
    std::uint64_t candidates = 0;       // candidates tried, including those ruled out unhashed
    bool stopped = false;               // the stop flag ended the search early
};

// Every candidate of pattern whose HashLabel is among targets. The same pattern, targets and
// limit give the same result whatever the thread count. Throws std::length_error when the
// pattern's count saturates (more than 2^64 - 2 candidates).
LabelSearchResult SearchLabels(const LabelPattern& pattern, std::span<const std::uint32_t> targets,
                               const LabelSearchOptions& options = {});
