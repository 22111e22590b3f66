// The list's type-ahead search for a text no row starts with, over a million rows, in either
// column, the text in ASCII or in Cyrillic: the stock search, which makes every row's shown
// text, beside the search over the stored bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "row_table_model.h"

namespace {

constexpr int kRows = 1'000'000;

// Made once for every run of every benchmark, and kept to the end as the list keeps its rows.
const RowTableModel& Rows() {
    static const RowTableModel* const rows = [] {
        auto* model = new RowTableModel;
        for (int i = 0; i < kRows; ++i) {
            model->Append("zone" + std::to_string(i % 97) + ".label" + std::to_string(i),
                          "Entry " + std::to_string(i) +
                              ": lantern \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xE7\x81\xAF\xE7\xAC\xBC "
                              "Sch\xC3\xB6n \xF0\x9F\x8F\xAE river tavern journey");
        }
        model->Publish();
        return model;
    }();
    return *rows;
}

template <bool kStock>
void BM_NotFound(benchmark::State& state) {
    const RowTableModel& rows = Rows();
    const QModelIndex start = rows.index(0, static_cast<int>(state.range(0)));
    const QString text =
        state.range(1) == 0 ? QStringLiteral("zq") : QStringLiteral(u"\u043A\u044B");
    constexpr Qt::MatchFlags kTypeAhead = Qt::MatchStartsWith | Qt::MatchWrap;
    for (auto _ : state) {
        const QModelIndexList found =
            kStock ? rows.QAbstractItemModel::match(start, Qt::DisplayRole, text, 1, kTypeAhead)
                   : rows.match(start, Qt::DisplayRole, text, 1, kTypeAhead);
        benchmark::DoNotOptimize(found.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NotFound<true>)
    ->Name("BM_NotFound/stock")
    ->ArgNames({"column", "cyrillic"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFound<false>)
    ->Name("BM_NotFound/bytes")
    ->ArgNames({"column", "cyrillic"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
