/*
 * Times RunConversion from end to end on real files. The list and the table are made from the same
 * names and written to a temporary directory before the loop, which is removed after it.
 */
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "conversion_run.h"
#include "conversion_view.h"
#include "label_dictionary.h"

namespace {

// A whole run, with a view that does nothing: table of range(0) entries, 500,000-name list.
void BM_RunConversion(benchmark::State& state) {
    const std::size_t entries = static_cast<std::size_t>(state.range(0));
    const std::string dir = MakeTempToolDirectory();
    const std::vector<std::string> names = GenerateNames(500000);
    WriteFile(dir + "Projects/LabelNames.list", ListBytes(names));
    const std::string table = GenerateTable(entries, names);
    WriteFile(dir + "bench.ZELT", table);
    NullConversionView view(dir + "bench.ZELT");
    // The dictionary lives across iterations, so each run after the first starts with what the
    // previous one left in it.
    LabelDictionary labels;
    for (auto _ : state) RunConversion(view, labels, dir);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
    RemoveTree(dir);
}
BENCHMARK(BM_RunConversion)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
