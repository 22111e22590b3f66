// The main window's share of one entry of a run: the status text, the row and the progress
// with its turn of message processing, as the run calls them; beside it a bare turn, the floor
// under every entry. Offscreen by default; QT_QPA_PLATFORM=xcb under Xvfb measures the X11 side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <string>

#include "main_window.h"
#include "row_table_view.h"
#include "zelt_application.h"

namespace {

void BM_EntryTurn(benchmark::State& state) {
    QTemporaryDir tool;
    TMain window(tool.path().toStdString() + "/");
    window.show();
    window.ClearView();
    window.SetBusy(true);
    window.ResetProgress(1 << 30);
    const std::string text =
        "Entry: Velmora bridge \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 tavern journey";
    std::int32_t i = 0;
    for (auto _ : state) {
        ++i;
        const std::string status = "[" + std::to_string(i) + "/1000000]";
        window.SetStatusText(1, status);
        window.AddRow("zone12.label34567", text);
        window.SetProgress(i);
    }
    window.SetBusy(false);
    benchmark::DoNotOptimize(window.findChild<RowTableView*>("FLV")->Rows().rowCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntryTurn)->Iterations(200000)->Unit(benchmark::kMicrosecond);

void BM_BareTurn(benchmark::State& state) {
    QTemporaryDir tool;
    TMain window(tool.path().toStdString() + "/");
    window.show();
    for (auto _ : state) QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTurn)->Iterations(200000)->Unit(benchmark::kMicrosecond);

// A list of rows with texts in the scripts of the timing tables: Latin, Cyrillic, CJK, emoji.
void FillList(TMain& window, int rows) {
    for (int i = 0; i < rows; ++i) {
        window.AddRow("zone" + std::to_string(i % 97) + ".label" + std::to_string(i),
                      "Entry " + std::to_string(i) +
                          ": lantern \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xE7\x81\xAF\xE7\xAC\xBC "
                          "Sch\xC3\xB6n \xF0\x9F\x8F\xAE river tavern journey");
    }
    window.findChild<RowTableView*>("FLV")->Rows().Publish();
    QCoreApplication::processEvents();
}

// One repaint of the full list, as a frame or a scroll step does.
void BM_ListPaint(benchmark::State& state) {
    QTemporaryDir tool;
    TMain window(tool.path().toStdString() + "/");
    window.show();
    FillList(window, 100);
    RowTableView& list = *window.findChild<RowTableView*>("FLV");
    for (auto _ : state) list.viewport()->repaint();
}
BENCHMARK(BM_ListPaint)->Unit(benchmark::kMillisecond);

// Scrolling through 1,000,000 rows, each step until it is painted: End and Home in turn,
// Page Down, and a step of the mouse wheel.
enum class Scroll { EndAndHome, PageDown, Wheel };

void BM_ListScroll(benchmark::State& state) {
    QTemporaryDir tool;
    TMain window(tool.path().toStdString() + "/");
    window.show();
    FillList(window, 1000000);
    RowTableView& list = *window.findChild<RowTableView*>("FLV");
    list.setFocus();
    list.selectRow(0);
    QCoreApplication::processEvents();
    const auto scroll = static_cast<Scroll>(state.range(0));
    bool atEnd = false;
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &event);
    };
    for (auto _ : state) {
        switch (scroll) {
            case Scroll::EndAndHome:
                press(atEnd ? Qt::Key_Home : Qt::Key_End);
                atEnd = !atEnd;
                break;
            case Scroll::PageDown:
                press(Qt::Key_PageDown);
                break;
            case Scroll::Wheel: {
                const QPointF at(100, 100);
                QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(list.viewport(), &wheel);
                break;
            }
        }
        QCoreApplication::processEvents();  // the step's repaint
    }
    benchmark::DoNotOptimize(list.verticalScrollBar()->value());
}
BENCHMARK(BM_ListScroll)
    ->Arg(static_cast<int>(Scroll::EndAndHome))
    ->Arg(static_cast<int>(Scroll::PageDown))
    ->Arg(static_cast<int>(Scroll::Wheel))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    LoadUiResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
