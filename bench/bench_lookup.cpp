/*
 * Times single label lookups. The index and all the queries are prepared before the loop, so
 * neither hashing nor random numbers are measured.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "bench_data.h"
#include "label_dictionary.h"
#include "label_hash.h"

namespace {

// Lookups against a 500,000-line index, hits and misses as the state's argument says.
void BM_LookupLabel(benchmark::State& state) {
    const std::vector<std::string> lines = GenerateNames(500000);
    LabelDictionary labels;
    labels.LoadBytes(ListBytes(lines));
    labels.BuildIndex();
    const bool hits = state.range(0) != 0;
    std::mt19937 random(4);
    std::vector<std::uint32_t> queries(1 << 16);
    for (std::uint32_t& q : queries)
        q = hits ? HashLabel(lines[random() % (lines.size() - 1)])
                 : static_cast<std::uint32_t>(random());
    std::array<char, 10> fallback{};
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask works because there are 65536 queries, a power of two: i = 65536 starts again
        // at query 0.
        benchmark::DoNotOptimize(labels.Lookup(queries[i++ & 0xFFFF], fallback));
    }
    state.SetItemsProcessed(state.iterations());
    // Only mostly, because a random hash can equal a listed one: at most 500,000 of 2^32 values,
    // about one in 8,600.
    state.SetLabel(hits ? "hits" : "mostly misses");
}
BENCHMARK(BM_LookupLabel)->Arg(1)->Arg(0);

}  // namespace
