#pragma once

// The label search done the plain way, kept apart from the engine so that tests, fuzz targets
// and benchmarks can compare the two: every candidate built whole and hashed from scratch.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "label_hash.h"
#include "label_pattern.h"

namespace reference {

// Calls visit(name) for every candidate of the pattern, the last slot running fastest.
template <typename Visit>
void ForEachCandidate(const LabelPattern& pattern, Visit visit) {
    const std::size_t n = pattern.slots.size();
    std::vector<std::uint64_t> index(n, 0);
    NumberText scratch;
    for (;;) {
        std::string name;
        for (std::size_t k = 0; k < n; ++k) name += pattern.slots[k].Element(index[k], scratch);
        visit(name);
        std::size_t k = n;
        while (k > 0 && ++index[k - 1] == pattern.slots[k - 1].Size()) index[--k] = 0;
        if (k == 0) return;
    }
}

inline std::vector<std::string> Candidates(const LabelPattern& pattern) {
    std::vector<std::string> names;
    ForEachCandidate(pattern, [&](const std::string& name) { names.push_back(name); });
    return names;
}

// Per target hit: the number of hitting candidates and every distinct name.
struct PlainHits {
    std::uint64_t hits = 0;
    std::set<std::string> names;
};

inline std::map<std::uint32_t, PlainHits> Search(const LabelPattern& pattern,
                                                 std::span<const std::uint32_t> targets) {
    std::vector<std::uint32_t> wanted(targets.begin(), targets.end());
    std::sort(wanted.begin(), wanted.end());
    std::map<std::uint32_t, PlainHits> found;
    ForEachCandidate(pattern, [&](const std::string& name) {
        const std::uint32_t hash = HashLabel(name);
        if (!std::binary_search(wanted.begin(), wanted.end(), hash)) return;
        PlainHits& hits = found[hash];
        ++hits.hits;
        hits.names.insert(name);
    });
    return found;
}

}  // namespace reference
