// The label report's steps on a 1,000,000-entry table and a 500,000-name list: reading the
// table's hashes, building the report, and writing it as text.
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "label_names.h"
#include "label_report.h"
#include "label_report_format.h"
#include "string_table.h"

namespace {

// names must stay first: list and table are both initialized from it, in declaration order.
// Sharing the names is what gives the report entries that match the list.
struct Inputs {
    std::vector<std::string> names = GenerateNames(500000);
    LabelNames list{ListBytes(names)};
    std::string table = GenerateTable(1000000, names);
};

const Inputs& Shared() {
    static const Inputs inputs;
    return inputs;
}

void BM_ReadTableHashes(benchmark::State& state) {
    const StringTable table(Shared().table, "bench.ZELT");
    for (auto _ : state) benchmark::DoNotOptimize(ReadTableHashes(table));
    state.SetItemsProcessed(state.iterations() * table.Count());
}
BENCHMARK(BM_ReadTableHashes)->Unit(benchmark::kMillisecond);

void BM_BuildLabelReport(benchmark::State& state) {
    // The hashes are read before the loop, so their cost, timed by BM_ReadTableHashes, is not
    // counted again here.
    const std::vector<TableHashes> tables = {
        ReadTableHashes(StringTable(Shared().table, "bench.ZELT"))};
    for (auto _ : state) benchmark::DoNotOptimize(BuildLabelReport(Shared().list, tables));
    // Items are names of the list here but table entries in BM_ReadTableHashes, so the two rates
    // do not compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Shared().list.Count()));
}
BENCHMARK(BM_BuildLabelReport)->Unit(benchmark::kMillisecond);

void BM_LabelReportText(benchmark::State& state) {
    const std::vector<TableHashes> tables = {
        ReadTableHashes(StringTable(Shared().table, "bench.ZELT"))};
    const LabelReport report = BuildLabelReport(Shared().list, tables);
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelReportText(report, Shared().list, "bench.list"));
    // The number of findings is shown beside the time because it tells how much the report had to
    // put into words.
    state.counters["findings"] = static_cast<double>(report.findings.size());
}
BENCHMARK(BM_LabelReportText)->Unit(benchmark::kMillisecond);

}  // namespace
