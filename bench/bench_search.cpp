// The steps of zelt grep and zelt diff over 1,000,000 entries in memory: the literal search
// (three ways, to choose one), a regular expression with a character class, the comparison of
// two versions 1 % apart, and the labels of a few hashes out of 500,000 names.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "bench_data.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "label_subset.h"
#include "string_table.h"
#include "string_table_writer.h"
#include "table_diff.h"
#include "text_search.h"

namespace {

constexpr std::size_t kEntries = 1000000;

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = GenerateNames(500000);
    return names;
}

const std::string& OldTable() {
    static const std::string bytes = GenerateTable(kEntries, Names());
    return bytes;
}

// The next version: 1 % of the entries differ, a third each with a new text, removed, added.
const std::string& NewTable() {
    static const std::string bytes = [] {
        const StringTable table(OldTable());
        std::mt19937 random(4);
        StringTableWriter next;
        std::uint32_t added = 0;
        for (std::uint32_t i = 0; i < table.WholeEntries(); ++i) {
            const TableEntry entry = table.Entry(i);
            const std::string_view text = table.Text(entry.offset);
            switch (random() % 300) {
                case 0:
                    next.Add(entry.hash, std::string(text) + " (updated)");
                    break;
                case 1:
                    break;
                case 2:
                    next.Add(0xA0000000u + added++, "Added line");
                    [[fallthrough]];
                default:
                    next.AddBorrowed(entry.hash, text);
            }
        }
        return next.Bytes();
    }();
    return bytes;
}

// Every entry's text through match, as grep's loop does.
template <typename Match>
void SearchAll(benchmark::State& state, const Match& match) {
    const StringTable table(OldTable());
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::uint32_t i = 0; i < table.WholeEntries(); ++i)
            found += match(table.Text(table.Entry(i).offset)) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(OldTable().size()));
}

const std::string kLiteral = "north \xD0\x9C\xD0\xB5\xD1\x87 gold";

void BM_LiteralFind(benchmark::State& state) {
    SearchAll(state, [](std::string_view text) { return text.find(kLiteral) != text.npos; });
}
BENCHMARK(BM_LiteralFind)->Unit(benchmark::kMillisecond);

void BM_LiteralMemmem(benchmark::State& state) {
    SearchAll(state, [](std::string_view text) {
        return ::memmem(text.data(), text.size(), kLiteral.data(), kLiteral.size()) != nullptr;
    });
}
BENCHMARK(BM_LiteralMemmem)->Unit(benchmark::kMillisecond);

void BM_LiteralRe2(benchmark::State& state) {
    RE2::Options options;
    options.set_literal(true);
    const RE2 regex(kLiteral, options);
    SearchAll(state, [&](std::string_view text) {
        return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), regex);
    });
}
BENCHMARK(BM_LiteralRe2)->Unit(benchmark::kMillisecond);

// TextSearch as zelt grep -F and zelt grep use it.
void BM_TextSearchLiteral(benchmark::State& state) {
    const TextSearch search(kLiteral, {true, false});
    SearchAll(state, [&](std::string_view text) { return search.Matches(text); });
}
BENCHMARK(BM_TextSearchLiteral)->Unit(benchmark::kMillisecond);

void BM_TextSearchClass(benchmark::State& state) {
    const TextSearch search("[Ss]word of the [a-z]+ \xD0\x9C", {false, false});
    SearchAll(state, [&](std::string_view text) { return search.Matches(text); });
}
BENCHMARK(BM_TextSearchClass)->Unit(benchmark::kMillisecond);

void BM_TextSearchFolded(benchmark::State& state) {
    const TextSearch search("\xD0\xBC\xD0\x95\xD0\xA7 gold", {false, true});  // "мЕЧ gold"
    SearchAll(state, [&](std::string_view text) { return search.Matches(text); });
}
BENCHMARK(BM_TextSearchFolded)->Unit(benchmark::kMillisecond);

// Two versions 1 % apart, on range(0) threads.
void BM_DiffTables(benchmark::State& state) {
    const StringTable oldTable(OldTable());
    const StringTable newTable(NewTable());
    const DiffOptions options{false, static_cast<unsigned>(state.range(0))};
    for (auto _ : state) benchmark::DoNotOptimize(DiffTables(oldTable, newTable, options));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * kEntries));
}
BENCHMARK(BM_DiffTables)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The labels of 10,000 hashes out of 500,000 names, against splitting and indexing every name.
void BM_LabelSubset(benchmark::State& state) {
    const std::string list = ListBytes(Names());
    std::vector<std::uint32_t> hashes;
    for (std::size_t i = 0; i < Names().size(); i += 50) hashes.push_back(HashLabel(Names()[i]));
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelSubset(list, hashes, static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_LabelSubset)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LabelIndexWhole(benchmark::State& state) {
    const std::string list = ListBytes(Names());
    LabelDictionary labels;
    for (auto _ : state) {
        labels.LoadBytes(list);
        labels.BuildIndex();
    }
}
BENCHMARK(BM_LabelIndexWhole)->Unit(benchmark::kMillisecond);

}  // namespace
