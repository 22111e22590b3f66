#pragma once

// Sorting by label hash, the step that the label report spends most of its time in: a
// least-significant-digit radix sort, four passes of one byte, stable.

#include <cstdint>
#include <vector>

// Sorts the hashes ascending.
void SortHashes(std::vector<std::uint32_t>& hashes);

// Sorts keys by their upper 32 bits (a hash), keeping the order of keys with the same upper
// bits: keys made as hash << 32 | line, in line order, come out sorted as wholes.
void SortByUpperHalf(std::vector<std::uint64_t>& keys);
