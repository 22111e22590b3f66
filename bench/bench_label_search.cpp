// The label search on a seven-letter pattern against 5,000 targets, on every core and on one,
// beside the plain loop that builds and hashes every candidate from scratch. Each reports
// candidates per second; the planted names must all be found.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "label_hash.h"
#include "label_pattern.h"
#include "label_search.h"
#include "reference_labels.h"

namespace {

constexpr std::size_t kTargets = 5000;

LabelPattern Pattern(const char* text) {
    return ParseLabelPattern(text, {}).pattern;
}

// Random hashes, with planted names of the given length after "ui_" among them.
struct Targets {
    std::vector<std::uint32_t> hashes;
    std::vector<std::string> planted;
};

Targets MakeTargets(int letters) {
    std::mt19937 random(12345);
    Targets targets;
    for (int k = 0; k < 16; ++k) {
        std::string name = "ui_";
        for (int i = 0; i < letters; ++i) name += static_cast<char>('a' + random() % 26);
        targets.planted.push_back(name);
        targets.hashes.push_back(HashLabel(name));
    }
    targets.planted.push_back("ui_" + std::string(letters, 'a'));
    targets.planted.push_back("ui_" + std::string(letters, 'z'));
    for (std::size_t k = 16; k < 18; ++k) targets.hashes.push_back(HashLabel(targets.planted[k]));
    while (targets.hashes.size() < kTargets) targets.hashes.push_back(random());
    return targets;
}

bool FoundAll(const LabelSearchResult& result, const std::vector<std::string>& planted) {
    for (const std::string& name : planted) {
        const auto hash =
            std::find_if(result.hashes.begin(), result.hashes.end(),
                         [&](const LabelHashHits& h) { return h.hash == HashLabel(name); });
        if (hash == result.hashes.end()) return false;
        if (std::find(hash->names.begin(), hash->names.end(), name) == hash->names.end())
            return false;
    }
    return true;
}

void Report(benchmark::State& state, std::uint64_t candidates, unsigned threads) {
    const double total = static_cast<double>(candidates) * static_cast<double>(state.iterations());
    state.counters["candidates/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["per_core/s"] = benchmark::Counter(total / threads, benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

void RunSearch(benchmark::State& state, const char* text, int letters, unsigned threads,
               std::optional<std::size_t> tail = std::nullopt) {
    const LabelPattern pattern = Pattern(text);
    const Targets targets = MakeTargets(letters);
    LabelSearchOptions options;
    options.threads = threads;
    options.tail_slots = tail;
    for (auto _ : state) {
        const LabelSearchResult result = SearchLabels(pattern, targets.hashes, options);
        if (!FoundAll(result, targets.planted)) state.SkipWithError("a planted name was missed");
    }
    Report(state, pattern.Count(), threads);
}

unsigned Cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void BM_SearchAllCores(benchmark::State& state) {
    RunSearch(state, "ui_?l?l?l?l?l?l?l", 7, Cores());
}
BENCHMARK(BM_SearchAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_SearchOneCore(benchmark::State& state) {
    RunSearch(state, "ui_?l?l?l?l?l?l?l", 7, 1);
}
BENCHMARK(BM_SearchOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same search with the tail forced to 0, 1, 2 or 3 letters, on a letter less: what the
// cost-based choice of the split has to weigh.
void BM_SearchByTail(benchmark::State& state) {
    RunSearch(state, "ui_?l?l?l?l?l?l", 6, Cores(), static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_SearchByTail)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain loop, single-threaded, two letters shorter so that it ends in time.
void BM_PlainLoop(benchmark::State& state) {
    const LabelPattern pattern = Pattern("ui_?l?l?l?l?l");
    const Targets targets = MakeTargets(5);
    for (auto _ : state) {
        const auto found = reference::Search(pattern, targets.hashes);
        for (const std::string& name : targets.planted) {
            const auto hit = found.find(HashLabel(name));
            if (hit == found.end() || std::find(hit->second.names.begin(), hit->second.names.end(),
                                                name) == hit->second.names.end())
                state.SkipWithError("a planted name was missed");
        }
    }
    Report(state, pattern.Count(), 1);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
