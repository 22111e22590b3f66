#include "label_search.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "hash_inverse.h"
#include "hit_table.h"
#include "label_hash.h"
#include "search_plan.h"
#include "state_set.h"

namespace {

using namespace label_hash_steps;

// Table lookups and inserts go in batches of this many, their lines prefetched first.
constexpr std::uint64_t kBatch = 32;

// One search: the plan, the tables, the hits and the shared work counters.
class Search {
  public:
    Search(const LabelPattern& pattern, std::span<const std::uint32_t> targets,
           const LabelSearchOptions& options)
        : options_(options),
          targets_(targets.begin(), targets.end()),
          plan_(PlanLabelSearch(pattern, Distinct(targets_), options.tail_slots)),
          hits_(targets_, options.max_per_hash) {
        // A level after a slot of one string would hold what the level before it holds.
        const std::size_t n = plan_.slots.size();
        std::uint64_t tails = 1;
        levels_.resize(n - plan_.split + 1);
        for (std::size_t k = n + 1; k-- > plan_.split;) {
            if (k < n) tails = SaturatingProduct(tails, plan_.slots[k].Size());
            if (k == plan_.split || k == n || plan_.slots[k - 1].Size() > 1)
                levels_[k - plan_.split] =
                    std::make_unique<StateSet>(SaturatingProduct(targets_.size(), tails));
        }
        threads_ = options.threads != 0 ? options.threads
                                        : std::max(1u, std::thread::hardware_concurrency());
    }

    LabelSearchResult Run() {
        RunOnThreads([this] { BuildTables(); });
        const std::uint64_t chunk = std::clamp<std::uint64_t>(
            plan_.prefixes / (std::uint64_t{threads_} * 64), 1, std::uint64_t{1} << 20);
        chunk_ = chunk;
        chunks_ = (plan_.prefixes + chunk - 1) / chunk;
        RunOnThreads([this] { Enumerate(); });

        LabelSearchResult result;
        result.hashes = hits_.Take();
        result.candidates = candidates_.load();
        result.stopped = result.candidates < SaturatingProduct(plan_.prefixes, plan_.tails);
        return result;
    }

  private:
    static std::size_t Distinct(std::vector<std::uint32_t>& targets) {
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        return targets.size();
    }

    // Every thread takes work until none is left, so the threads the system grants do all of it:
    // one it refuses (a limit on tasks) slows the search, with the same result.
    template <typename Work>
    void RunOnThreads(Work work) {
        std::vector<std::thread> threads;
        threads.reserve(threads_);
        try {
            for (unsigned k = 1; k < threads_; ++k) threads.emplace_back(work);
        } catch (const std::system_error&) {
        }
        work();
        for (std::thread& thread : threads) thread.join();
    }

    bool Stopped() const {
        return options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed);
    }

    std::string_view Element(std::size_t slot, std::uint64_t index, NumberText& scratch) const {
        return plan_.slots[slot].Element(index, scratch);
    }

    // The states before slot k from which some target is reached through slots k.. (the
    // split's is the table the prefixes are looked up in, the end's holds the targets' states
    // before the closing mix); null where the slot before k has a single string.
    StateSet* Level(std::size_t k) const { return levels_[k - plan_.split].get(); }

    // Work items: one target, with one string of the last slot when the tail has two slots or
    // more, so that a single target with a large tail still spreads over the threads.
    void BuildTables() {
        const std::size_t n = plan_.slots.size(), tail = n - plan_.split;
        const std::uint64_t per_target = tail >= 2 ? plan_.slots[n - 1].Size() : 1;
        const std::uint64_t items = targets_.size() * per_target;
        NumberText scratch;
        for (;;) {
            const std::uint64_t first = next_build_.fetch_add(64);
            if (first >= items) return;
            for (std::uint64_t item = first; item < std::min(items, first + 64); ++item) {
                const std::uint32_t state = UndoFinish(targets_[item / per_target]);
                if (item % per_target == 0) Level(n)->Insert(state);
                if (tail == 1) Unwind(n, state);
                if (tail >= 2)
                    Unwind(n - 1, UndoAll(state, Element(n - 1, item % per_target, scratch)));
            }
        }
    }

    // state is the one before slot `end` (past the split); walks back over every string of the
    // slots before it down to the split, filling the levels on the way.
    void Unwind(std::size_t end, std::uint32_t state) {
        if (end < plan_.slots.size()) {
            if (StateSet* level = Level(end)) level->Insert(state);
        }
        const LabelSlot& slot = plan_.slots[end - 1];
        NumberText scratch;
        if (end - 1 > plan_.split) {
            for (std::uint64_t i = 0; i < slot.Size(); ++i)
                Unwind(end - 1, UndoAll(state, slot.Element(i, scratch)));
            return;
        }
        // Into the split's table, in batches whose lines are prefetched first.
        StateSet& needed = *Level(plan_.split);
        std::uint32_t states[kBatch];
        for (std::uint64_t i = 0; i < slot.Size(); i += kBatch) {
            const std::uint64_t size = std::min(kBatch, slot.Size() - i);
            for (std::uint64_t j = 0; j < size; ++j) {
                states[j] = UndoAll(state, slot.Element(i + j, scratch));
                needed.Prefetch(states[j]);
            }
            for (std::uint64_t j = 0; j < size; ++j) needed.Insert(states[j]);
        }
    }

    // The per-thread state of the prefix odometer.
    struct Cursor {
        std::vector<std::uint64_t> digits;  // the index into each slot, prefix and tail
        std::vector<std::uint32_t> states;  // states[k]: after the prefix slots before k
    };

    void Enumerate() {
        Cursor cursor{std::vector<std::uint64_t>(plan_.slots.size()),
                      std::vector<std::uint32_t>(plan_.split + 1)};
        while (!Stopped()) {
            const std::uint64_t chunk = next_chunk_.fetch_add(1);
            if (chunk >= chunks_) return;
            const std::uint64_t first = chunk * chunk_;
            const std::uint64_t count = std::min(chunk_, plan_.prefixes - first);
            RunChunk(cursor, first, count);
            candidates_.fetch_add(count * plan_.tails);
            if (options_.progress != nullptr)
                options_.progress->candidates.fetch_add(count * plan_.tails,
                                                        std::memory_order_relaxed);
        }
    }

    // Prefixes first .. first + count - 1, the last prefix slot running fastest.
    void RunChunk(Cursor& cursor, std::uint64_t first, std::uint64_t count) {
        const std::size_t split = plan_.split;
        if (split == 0) {
            if (Level(0)->Contains(0)) Forward(cursor, 0, 0);
            return;
        }
        for (std::size_t k = split; k-- > 0;) {
            cursor.digits[k] = first % plan_.slots[k].Size();
            first /= plan_.slots[k].Size();
        }
        Restate(cursor, 0);
        const std::size_t last = split - 1;
        for (;;) {
            const std::uint64_t begin = cursor.digits[last];
            const std::uint64_t run = std::min(plan_.slots[last].Size() - begin, count);
            LastSlot(cursor, begin, begin + run);
            count -= run;
            if (count == 0) return;
            cursor.digits[last] = 0;
            std::size_t k = last;
            while (k-- > 0 && ++cursor.digits[k] == plan_.slots[k].Size()) cursor.digits[k] = 0;
            Restate(cursor, k);
        }
    }

    // Recomputes the states after prefix slots from..split-2, whose digits changed.
    void Restate(Cursor& cursor, std::size_t from) {
        NumberText scratch;
        for (std::size_t k = from; k + 1 < plan_.split; ++k)
            cursor.states[k + 1] = StepAll(cursor.states[k], Element(k, cursor.digits[k], scratch));
    }

    // The hot loop: each string of the last prefix slot from the shared state before it, in
    // batches whose table lines are prefetched before they are probed.
    void LastSlot(Cursor& cursor, std::uint64_t begin, std::uint64_t end) {
        const std::size_t last = plan_.split - 1;
        const LabelSlot& slot = plan_.slots[last];
        const std::uint32_t base = cursor.states[last];
        const StateSet& needed = *Level(plan_.split);
        NumberText scratch;
        std::uint32_t states[kBatch];
        for (std::uint64_t i = begin; i < end; i += kBatch) {
            const std::uint64_t size = std::min(kBatch, end - i);
            for (std::uint64_t j = 0; j < size; ++j) {
                states[j] = StepAll(base, slot.Element(i + j, scratch));
                needed.Prefetch(states[j]);
            }
            for (std::uint64_t j = 0; j < size; ++j) {
                if (!needed.Contains(states[j])) continue;
                cursor.digits[last] = i + j;
                Forward(cursor, plan_.split, states[j]);
            }
        }
    }

    // state, the one before slot, is in its level: walks the tail forward, through the strings
    // whose next state is in the next level too.
    void Forward(Cursor& cursor, std::size_t slot, std::uint32_t state) {
        if (slot == plan_.slots.size()) return Confirm(cursor);
        const StateSet* next = Level(slot + 1);
        NumberText scratch;
        for (std::uint64_t i = 0; i < plan_.slots[slot].Size(); ++i) {
            const std::uint32_t after = StepAll(state, Element(slot, i, scratch));
            if (next != nullptr && !next->Contains(after)) continue;
            cursor.digits[slot] = i;
            Forward(cursor, slot + 1, after);
        }
    }

    // Builds the name and hashes it afresh: only a true hit is reported.
    void Confirm(Cursor& cursor) {
        std::string name;
        NumberText scratch;
        for (std::size_t k = 0; k < plan_.slots.size(); ++k)
            name += Element(k, cursor.digits[k], scratch);
        const std::uint32_t hash = HashLabel(name);
        const auto target = std::lower_bound(targets_.begin(), targets_.end(), hash);
        if (target == targets_.end() || *target != hash) return;
        hits_.Add(static_cast<std::size_t>(target - targets_.begin()), std::move(name));
        if (options_.progress != nullptr)
            options_.progress->hits.fetch_add(1, std::memory_order_relaxed);
    }

    const LabelSearchOptions& options_;
    std::vector<std::uint32_t> targets_;  // sorted, distinct
    LabelSearchPlan plan_;
    std::vector<std::unique_ptr<StateSet>> levels_;  // see Level()
    HitTable hits_;
    unsigned threads_ = 1;
    std::uint64_t chunk_ = 1, chunks_ = 0;
    std::atomic<std::uint64_t> next_build_{0}, next_chunk_{0}, candidates_{0};
};

}  // namespace

LabelSearchResult SearchLabels(const LabelPattern& pattern, std::span<const std::uint32_t> targets,
                               const LabelSearchOptions& options) {
    const std::uint64_t count = pattern.Count();
    if (count == UINT64_MAX) throw std::length_error("pattern has too many candidates");
    if (targets.empty() || count == 0) return LabelSearchResult{{}, count, false};
    return Search(pattern, targets, options).Run();
}
