#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "label_dictionary.h"
#include "word_list.h"

namespace {

// Splitting a list already in memory (the copy into the list is part of the cost).
void BM_SplitList(benchmark::State& state) {
    const std::string bytes = ListBytes(GenerateNames(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        LabelNames names{std::string(bytes)};
        benchmark::DoNotOptimize(names.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SplitList)->Arg(500000)->Unit(benchmark::kMillisecond);

// Opening, locking, reading and splitting the list file.
void BM_LoadListFile(benchmark::State& state) {
    const std::string dir = MakeTempToolDirectory();
    const std::string path = dir + "Projects/LabelNames.list";
    const std::string bytes = ListBytes(GenerateNames(static_cast<std::size_t>(state.range(0))));
    WriteFile(path, bytes);
    LabelDictionary labels;
    for (auto _ : state) {
        labels.Load(path);
        benchmark::DoNotOptimize(labels.Names().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    RemoveTree(dir);
}
BENCHMARK(BM_LoadListFile)->Arg(500000)->Unit(benchmark::kMillisecond);

// Reading a word list of a million words for {w}: mapping it, splitting its lines and keeping
// each word once.
void BM_LoadWordList(benchmark::State& state) {
    const std::string dir = MakeTempToolDirectory();
    const std::string path = dir + "words.txt";
    const std::string bytes = ListBytes(GenerateNames(static_cast<std::size_t>(state.range(0))));
    WriteFile(path, bytes);
    for (auto _ : state) {
        const auto list = LoadWordList(path);
        benchmark::DoNotOptimize(&list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    RemoveTree(dir);
}
BENCHMARK(BM_LoadWordList)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
