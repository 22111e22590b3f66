/*
 * Times DecodeDisplayText over 4096 generated texts, made before the timed loop. One output string
 * serves all the calls, so its storage can be reused, and the byte rate counts the encoded input.
 */
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "display_text.h"

namespace {

void BM_DecodeDisplayText(benchmark::State& state) {
    const std::vector<std::string> texts = GenerateTexts(4096);
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    std::string out;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            DecodeDisplayText(text, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DecodeDisplayText);

}  // namespace
