#pragma once

// How a search runs a pattern: its slots recast for speed, and where they are split between
// the prefix enumerated forward and the tail walked back from the targets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "label_pattern.h"

struct LabelSearchPlan {
    // The same candidates in the same order, recast: a full block of N-digit numbers becomes
    // N digit slots, small number ranges are written out, adjacent single strings are joined.
    std::vector<LabelSlot> slots;
    std::size_t split = 0;       // slots [0, split) are the prefix, [split, end) the tail
    std::uint64_t prefixes = 1;  // prefix combinations
    std::uint64_t tails = 1;     // tail combinations
};

// The table of needed states is kept to this many states: 80 MiB with its filter, at most
// half full.
inline constexpr std::uint64_t kMaxNeededStates = std::uint64_t{1} << 23;

// tail_slots, when given, is clamped to the plan's slot count; otherwise the split with the
// lowest estimated cost wins, among those whose table stays within kMaxNeededStates (the
// split with no tail always qualifies).
LabelSearchPlan PlanLabelSearch(const LabelPattern& pattern, std::size_t targets,
                                std::optional<std::size_t> tail_slots = std::nullopt);
