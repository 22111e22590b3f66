#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "conversion_view.h"
#include "label_dictionary.h"

namespace {

void BM_BuildLabelIndex(benchmark::State& state) {
    LabelDictionary labels;
    labels.LoadBytes(ListBytes(GenerateNames(static_cast<std::size_t>(state.range(0)))));
    NullConversionView view;
    for (auto _ : state) {
        labels.BuildIndex(view);
        benchmark::DoNotOptimize(labels.LineOf(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildLabelIndex)->Arg(500000)->Unit(benchmark::kMillisecond);

}  // namespace
