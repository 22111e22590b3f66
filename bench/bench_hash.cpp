/*
 * Times hashing a label name and writing a hash as digits. The first goes through 4096 prepared
 * names per iteration, the second handles one hash.
 */
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "label_hash.h"

namespace {

void BM_HashLabel(benchmark::State& state) {
    const std::vector<std::string> names = GenerateNames(4096);
    std::size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(HashLabel(name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_HashLabel);

void BM_FallbackDigits(benchmark::State& state) {
    char out[8];
    std::uint32_t hash = 0x9E3779B9u;
    for (auto _ : state) {
        // The hash changes with each call, so the digits cannot be computed once and reused; past
        // 0xFFFFFFFF it wraps to 0.
        WriteHexDigits(hash++, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FallbackDigits);

}  // namespace
