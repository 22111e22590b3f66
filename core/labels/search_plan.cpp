/*
 * Turns a pattern into slots that are quick to run and picks the slot where the tail begins. The
 * slots are recast first, since a split can only fall between two slots and the costs depend on
 * their sizes. PlanLabelSearch then takes the tail length it is given, or tries longer and longer
 * tails against EstimatedCost, and finally multiplies out the combinations on each side.
 */
#include "search_plan.h"

#include <algorithm>
#include <string>

#include "state_set.h"

namespace {

constexpr std::uint64_t kWriteOutUpTo = 1 << 16;

// True when the range covers every number of its width, as 000 to 999 does for width 3; 100 to 999
// fails because it does not begin at 0.
bool IsDigitBlock(const LabelSlot& slot) {
    if (!slot.IsNumbers() || slot.First() != 0 || slot.Width() == 0) return false;
    std::uint64_t end = 1;
    for (unsigned i = 0; i < slot.Width(); ++i) end *= 10;
    return slot.Last() == end - 1;
}

std::vector<std::string> WrittenOut(const LabelSlot& slot) {
    std::vector<std::string> strings;
    NumberText scratch;
    for (std::uint64_t i = 0; i < slot.Size(); ++i) strings.emplace_back(slot.Element(i, scratch));
    return strings;
}

std::vector<LabelSlot> Recast(const LabelPattern& pattern) {
    static const std::vector<std::string> kDigitStrings = {"0", "1", "2", "3", "4",
                                                           "5", "6", "7", "8", "9"};
    std::vector<LabelSlot> slots;
    std::string joined;  // adjacent single strings, not yet added
    // Kept apart from joined, which is also empty when the single string itself is; that slot is
    // still added.
    bool pending = false;
    auto flush = [&] {
        if (pending) slots.push_back(LabelSlot::FromStrings({joined}));
        joined.clear();
        pending = false;
    };
    for (const LabelSlot& slot : pattern.slots) {
        if (slot.Size() == 1) {
            NumberText scratch;
            joined += slot.Element(0, scratch);
            pending = true;
            continue;
        }
        // The single strings gathered so far stand before this slot in the name, so they must be
        // added before it.
        flush();
        // Tested before the size, so that even a small block becomes digit slots, between which
        // the split can fall.
        if (IsDigitBlock(slot)) {
            for (unsigned i = 0; i < slot.Width(); ++i)
                slots.push_back(LabelSlot::FromStrings(kDigitStrings));
        } else if (slot.IsNumbers() && slot.Size() <= kWriteOutUpTo) {
            slots.push_back(LabelSlot::FromStrings(WrittenOut(slot)));
        } else {
            slots.push_back(slot);
        }
    }
    flush();
    return slots;
}

// Rough nanoseconds of one lookup by the size of the table: in L2, in L3, in memory with the
// next lookups' lines prefetched.
double LookupCost(std::size_t bytes) {
    if (bytes <= (std::size_t{256} << 10)) return 2;
    if (bytes <= (std::size_t{8} << 20)) return 8;
    return 20;
}

// For one target and six digit slots, split 3 gives 1000 prefixes at 2 + 1 and 1000 states at 2 +
// 2 * 2, about 9000 in all; split 6, with no tail, costs about 3 million for its prefixes alone.
double EstimatedCost(const std::vector<LabelSlot>& slots, std::size_t split, double targets) {
    double prefixes = 1, tails = 1, tail_bytes = 0;
    for (std::size_t k = 0; k < split; ++k) prefixes *= static_cast<double>(slots[k].Size());
    for (std::size_t k = split; k < slots.size(); ++k) {
        tails *= static_cast<double>(slots[k].Size());
        tail_bytes += static_cast<double>(slots[k].MaxLength());
    }
    const double states = targets * tails;
    // The cap keeps the conversion to an integer in range when the product of the slot sizes is
    // huge.
    const double lookup =
        LookupCost(StateSet::BytesFor(static_cast<std::size_t>(std::min(states, 1e15))));
    const double last_bytes = split > 0 ? static_cast<double>(slots[split - 1].MaxLength()) : 0;
    const double enumerate = prefixes * (lookup + last_bytes);
    const double build = states * (2 + 2 * lookup);
    // A prefix whose state is in the table has all its tails walked forward.
    const double matches = prefixes * states / 4294967296.0 * tails * (tail_bytes + 4);
    return enumerate + build + matches;
}

}  // namespace

LabelSearchPlan PlanLabelSearch(const LabelPattern& pattern, std::size_t targets,
                                std::optional<std::size_t> tail_slots) {
    LabelSearchPlan plan;
    plan.slots = Recast(pattern);
    const std::size_t n = plan.slots.size();
    if (tail_slots) {
        plan.split = n - std::min(*tail_slots, n);
    } else {
        plan.split = n;
        double best = EstimatedCost(plan.slots, n, static_cast<double>(targets));
        std::uint64_t tails = 1;
        for (std::size_t split = n; split-- > 0;) {
            tails = SaturatingProduct(tails, plan.slots[split].Size());
            // Longer tails need still more states, so the loop can end here. One target and digit
            // slots allow a tail of six: 10^6 states fit, 10^7 do not.
            if (SaturatingProduct(tails, std::max<std::size_t>(targets, 1)) > kMaxNeededStates)
                break;
            const double cost = EstimatedCost(plan.slots, split, static_cast<double>(targets));
            // On equal cost the shorter tail, tried earlier, stays.
            if (cost < best) {
                best = cost;
                plan.split = split;
            }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        std::uint64_t& product = k < plan.split ? plan.prefixes : plan.tails;
        product = SaturatingProduct(product, plan.slots[k].Size());
    }
    return plan;
}
