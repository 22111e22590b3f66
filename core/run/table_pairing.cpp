/*
 * Pairs the paths of two lists by sorting them together and walking the runs of equal keys. Both
 * sides go into one array, each entry keeping its side and its position in its own list, so the
 * resulting pairs are indexes into the caller's lists. Within a run, identical paths are matched
 * first, then the leftovers by rank, and the run's pairs are ordered before they join the result.
 */
#include "table_pairing.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr std::size_t kSuffix = 5;  // ".zelt"

// The path with its ".zelt" folded to lower case.
std::string PairingKey(const std::string& path) {
    std::string key = path;
    // Without this return the unsigned subtraction below would wrap for a shorter path.
    if (key.size() < kSuffix) return key;
    // Only ASCII letters in the last five characters change: "Menu.ZELT" becomes "Menu.zelt",
    // which still differs from "menu.zelt".
    for (std::size_t i = key.size() - kSuffix; i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
    return key;
}

struct Keyed {
    std::string key;
    int side;  // 0 old, 1 new
    std::size_t index;
};

}  // namespace

std::vector<TablePair> PairTablesByPath(const std::vector<std::string>& oldPaths,
                                        const std::vector<std::string>& newPaths) {
    std::vector<Keyed> all;
    all.reserve(oldPaths.size() + newPaths.size());
    for (std::size_t i = 0; i < oldPaths.size(); ++i)
        all.push_back({PairingKey(oldPaths[i]), 0, i});
    for (std::size_t i = 0; i < newPaths.size(); ++i)
        all.push_back({PairingKey(newPaths[i]), 1, i});
    // Side as second criterion puts a run's old entries before its new ones, which the search for
    // middle relies on; index as third keeps the given order for pairing by rank.
    std::sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.key, a.side, a.index) < std::tie(b.key, b.side, b.index);
    });

    std::vector<TablePair> pairs;
    for (std::size_t first = 0; first < all.size();) {
        std::size_t last = first;
        while (last < all.size() && all[last].key == all[first].key) ++last;
        const std::size_t middle =
            static_cast<std::size_t>(std::find_if(all.begin() + first, all.begin() + last,
                                                  [](const Keyed& k) { return k.side == 1; }) -
                                     all.begin());
        // A path found on both sides as it is pairs with itself; the rest, k-th with k-th.
        std::vector<TablePair> group;
        std::vector<bool> newTaken(last - middle, false);
        std::vector<std::size_t> oldLeft;
        for (std::size_t o = first; o < middle; ++o) {
            const std::string& path = oldPaths[all[o].index];
            // Skipping taken entries gives repeated identical old paths a different new entry
            // each.
            std::size_t n = middle;
            while (n < last && (newTaken[n - middle] || newPaths[all[n].index] != path)) ++n;
            if (n == last) {
                oldLeft.push_back(all[o].index);
                continue;
            }
            newTaken[n - middle] = true;
            group.push_back({all[o].index, all[n].index});
        }
        std::vector<std::size_t> newLeft;
        for (std::size_t n = middle; n < last; ++n)
            if (!newTaken[n - middle]) newLeft.push_back(all[n].index);
        // Old leftovers {4} and new leftovers {2, 7} give (4, 2) and (npos, 7).
        for (std::size_t k = 0; k < std::max(oldLeft.size(), newLeft.size()); ++k)
            group.push_back({k < oldLeft.size() ? oldLeft[k] : TablePair::npos,
                             k < newLeft.size() ? newLeft[k] : TablePair::npos});
        // At least one index of a pair is set, so the new one is valid whenever the old one is
        // npos.
        const auto pathOf = [&](const TablePair& pair) -> const std::string& {
            return pair.oldIndex != TablePair::npos ? oldPaths[pair.oldIndex]
                                                    : newPaths[pair.newIndex];
        };
        std::stable_sort(group.begin(), group.end(), [&](const TablePair& a, const TablePair& b) {
            return pathOf(a) < pathOf(b);
        });
        pairs.insert(pairs.end(), group.begin(), group.end());
        first = last;
    }
    return pairs;
}
