#pragma once

// The hits of several searches over the same targets, as if they had been one search.

#include <cstddef>
#include <vector>

#include "label_search.h"

// Adds the hits of one search (sorted by hash) to those so far (sorted by hash): counts add
// up, names are united in FoldedLess order (of two spellings of one name, the greater in byte
// order), at most max_per_hash of them (0: all); more is set when either side had more or names
// were left out here.
void MergeHashHits(std::vector<LabelHashHits>& into, std::vector<LabelHashHits> from,
                   std::size_t max_per_hash);
