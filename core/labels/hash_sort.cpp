/*
 * Sorts by counting the keys per byte value, turning the counts into start positions and moving
 * the keys there, from the lowest sorted byte up.
 */
#include "hash_sort.h"

#include <array>
#include <cstddef>

namespace {

template <typename Key, int kShift>
void RadixSort(std::vector<Key>& keys) {
    std::vector<Key> other(keys.size());
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = kShift + 8 * pass;
        std::array<std::size_t, 256> starts{};
        for (const Key key : keys) ++starts[(key >> shift) & 0xFF];
        std::size_t sum = 0;
        // Counts of 2, 0, 3 become starts of 0, 2, 2.
        for (std::size_t& start : starts) {
            const std::size_t count = start;
            start = sum;
            sum += count;
        }
        // Walking forward keeps equal bytes in order, which preserves the earlier passes' work.
        for (const Key key : keys) other[starts[(key >> shift) & 0xFF]++] = key;
        keys.swap(other);
    }
}

}  // namespace

void SortHashes(std::vector<std::uint32_t>& hashes) {
    RadixSort<std::uint32_t, 0>(hashes);
}

void SortByUpperHalf(std::vector<std::uint64_t>& keys) {
    RadixSort<std::uint64_t, 32>(keys);
}
