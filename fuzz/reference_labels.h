#pragma once

// The label search done the plain way, kept apart from the engine so that tests, fuzz targets
// and benchmarks can compare the two: every candidate built whole and hashed from scratch.

#include <algorithm>
#include <cstdint>
#include <map>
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

// Per target hit: the number of hitting candidates and every distinct name. Spellings that
// differ only in the case of A-Z are one name to the game; the one listed has lower case
// where they first differ. The names are in the order of their lower-case forms.
struct PlainHits {
    std::uint64_t hits = 0;
    std::vector<std::string> names;
};

inline std::map<std::uint32_t, PlainHits> Search(const LabelPattern& pattern,
                                                 std::span<const std::uint32_t> targets) {
    std::vector<std::uint32_t> wanted(targets.begin(), targets.end());
    std::sort(wanted.begin(), wanted.end());
    std::map<std::uint32_t, std::uint64_t> hits;
    std::map<std::uint32_t, std::map<std::string, std::string>> spellings;  // by lower-case form
    ForEachCandidate(pattern, [&](const std::string& name) {
        const std::uint32_t hash = HashLabel(name);
        if (!std::binary_search(wanted.begin(), wanted.end(), hash)) return;
        ++hits[hash];
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        std::string& kept = spellings[hash][lower];
        kept = std::max(kept, name);
    });
    std::map<std::uint32_t, PlainHits> found;
    for (const auto& [hash, count] : hits) {
        PlainHits& plain = found[hash];
        plain.hits = count;
        for (const auto& [lower, name] : spellings[hash]) plain.names.push_back(name);
    }
    return found;
}

}  // namespace reference
