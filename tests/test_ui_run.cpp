// Conversion runs driven through the main window: the busy state seen from inside the run,
// the window after a good and a failed run, cancelling, closing during a run and [EXIT].
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "label_hash.h"
#include "progress_bar.h"
#include "row_table_view.h"
#include "run_fixtures.h"
#include "status_panels.h"
#include "test_ui_support.h"

namespace {

// Runs whole conversions through the main window and checks what they leave behind. The fixture
// fills a temporary tool directory with a label list and a three-entry table, and the scripted
// window hands that table's path to the run in place of a file dialog. A click on the open button
// returns when the run is over, so tests look inside it through the onRow and onProgress hooks and
// afterwards read the controls, the rows, the export file and the recorded message boxes. Failure
// tests spoil one condition before the click and expect a single error box and an idle window.
constexpr const char* kList = "alpha\r\nbeta\r\ngamma\r\n";  // gamma, the last line, is not indexed

// Each entry is written as its label in brackets, CR LF, its text and two more CR LF. The gamma
// entry has an empty text, so three CR LF follow its label, and its label is the hash's fallback
// text because the list gives no match for it.
std::string ExpectedExport() {
    return "[alpha]\r\nHi\r\n\r\n[beta]\r\nGr\xC3\xBC\xC3\x9F\r\n\r\n[" +
           FallbackText(HashLabel("gamma")) + "]\r\n\r\n\r\n";
}

class RunTest : public testing::Test {
  protected:
    void SetUp() override {
        tool.WriteList(kList);
        // The second entry is hashed from "BETA" while the list holds "beta". The good run expects
        // the caption "beta", so the match must ignore case and the caption must come from the
        // list.
        table = tool.Write("lang.ZELT", MakeTable({{HashLabel("alpha"), "Hi"},
                                                   {HashLabel("BETA"), "Gr\xC3\xBC\xC3\x9F"},
                                                   {HashLabel("gamma"), ""}}));
        window = std::make_unique<ScriptedMain>(tool.Path());
        window->chosen = table;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The run happens inside this call, including the message box at its end, which the answerer's
    // timer closes from within the box's own event loop.
    void ClickOpen() {
        QTest::mouseClick(&Control<QPushButton>(*window, "btnOpen"), Qt::LeftButton);
    }
    const SmoothProgressBar& Bar() const { return Control<SmoothProgressBar>(*window, "pBar"); }
    RowTableModel& Rows() const { return Control<RowTableView>(*window, "FLV").Rows(); }
    QString StatusText(int panel) const {
        return Control<StatusPanels>(*window, "sBar").Text(panel);
    }
    void ExpectIdleControls() const {
        for (const char* name : BusyControlNames())
            EXPECT_TRUE(Control<QWidget>(*window, name).isEnabled()) << name;
    }

    // Members are destroyed in reverse order: the window goes first, while the answerer and the
    // directory it works on still exist.
    TempToolDir tool;
    std::string table;
    ModalAnswerer answerer;
    std::unique_ptr<ScriptedMain> window;
};

TEST_F(RunTest, BusyStateHoldsInsideTheRunAndEveryOperationReadsBackAtOnce) {
    // The hooks only note what is wrong; the list is compared once the run is over, and each entry
    // says which check failed.
    std::vector<std::string> failures;
    bool sawFirstEntry = false;
    window->onRow = [&] {
        // onRow fires after the row was added, so at the first row the count is 1 and panel 1 must
        // already read "[1/3]".
        const std::size_t rows = Rows().StoredRows();
        const QString expected = QString("[%1/3]").arg(rows);
        if (StatusText(1) != expected) failures.push_back("panel 1 at row " + std::to_string(rows));
    };
    window->onProgress = [&](std::int32_t position) {
        if (position != 1) return;
        // Without this flag a run that never reported position 1 would skip the checks below and
        // pass with an empty failure list.
        sawFirstEntry = true;
        for (const char* name : BusyControlNames()) {
            if (Control<QWidget>(*window, name).isEnabled())
                failures.push_back(std::string(name) + " enabled");
        }
        if (Bar().value() != 1 || Bar().maximum() != 3) failures.push_back("progress");
        if (StatusText(0) != "Total Records: 3") failures.push_back("panel 0");
        if (window->windowTitle() != MainWindowTitle()) failures.push_back("title");
        if (!window->isVisible()) failures.push_back("hidden");
    };
    ClickOpen();
    EXPECT_TRUE(sawFirstEntry);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(RunTest, IndexBuildMarksTheTitleWhileItRuns) {
    std::vector<QString> titles;
    // The waiting title is gone again by the time the click returns, so it can only be caught from
    // the change signal.
    QObject::connect(window.get(), &QWidget::windowTitleChanged,
                     [&](const QString& title) { titles.push_back(title); });
    ClickOpen();
    EXPECT_NE(
        std::find(titles.begin(), titles.end(), "Velmora ZELT Parser v1.0.0.1 [Please, Wait!]"),
        titles.end());
    EXPECT_EQ(window->windowTitle(), MainWindowTitle());
}

TEST_F(RunTest, AGoodRunLeavesTheRowsTheExportAndTheDoneBox) {
    ClickOpen();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    const ModalAnswerer::Box& done = answerer.boxes[0];
    EXPECT_EQ(done.title, "Done");
    EXPECT_EQ(done.text, "Language Successfully Parsed. Have a nice day :)");
    EXPECT_EQ(done.icon, QMessageBox::Information);
    EXPECT_TRUE(done.ownedByMain);

    ExpectIdleControls();
    EXPECT_EQ(window->focusWidget(), &Control<QPushButton>(*window, "btnOpen"));
    EXPECT_EQ(StatusText(0), "Total Records: 3");
    EXPECT_EQ(StatusText(1), "");
    // The bar goes back to 0 but keeps the run's maximum of 3.
    EXPECT_EQ(Bar().value(), 0);
    EXPECT_EQ(Bar().maximum(), 3);
    const RowTableModel& rows = Rows();
    ASSERT_EQ(rows.StoredRows(), 3u);
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.Label(0), "alpha");
    EXPECT_EQ(rows.Label(1), "beta");
    EXPECT_EQ(rows.Label(2), FallbackText(HashLabel("gamma")));
    EXPECT_EQ(rows.Text(1), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(ReadWholeFile(tool.ExportPath("lang.ZELT")), ExpectedExport());
    // The table can be locked exclusively again after the run, so the run must not hold on to a
    // lock of its own.
    EXPECT_TRUE(CanLockExclusively(table));
}

// One way for a run to fail. arrange changes the tool directory after SetUp has filled it with
// good files; message is a function because the expected text can contain the temporary path;
// panel0 shows how far the run came before it failed.
struct FailCase {
    const char* name;
    std::function<void(const TempToolDir&)> arrange;
    std::function<std::string(const TempToolDir&)> message;
    const char* panel0;
};

// GoogleTest finds this by name lookup and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedRunTest : public RunTest, public testing::WithParamInterface<FailCase> {};

TEST_P(FailedRunTest, ShowsTheErrorAndLeavesTheWindowIdle) {
    GetParam().arrange(tool);
    ClickOpen();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    const ModalAnswerer::Box& box = answerer.boxes[0];
    EXPECT_EQ(box.title, "Velmora ZELT Parser");
    EXPECT_EQ(box.text.toStdString(), GetParam().message(tool));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_FALSE(box.ownedByMain);
    ExpectIdleControls();
    EXPECT_EQ(window->windowTitle(), MainWindowTitle());
    // The record count is shown before it is checked: 0xFFFFFFFF appears as the unsigned
    // 4294967295 and then fails the range check. Only a header too short to give a count leaves
    // the panel empty.
    EXPECT_EQ(StatusText(0), GetParam().panel0);
    EXPECT_EQ(StatusText(1), "");
    EXPECT_EQ(Bar().value(), 0);
    EXPECT_TRUE(CanLockExclusively(table));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRunTest,
    testing::Values(
        FailCase{"MissingList", [](const TempToolDir& t) { std::filesystem::remove(t.ListPath()); },
                 [](const TempToolDir& t) {
                     return "Cannot open file \"" + t.ListPath() + "\". No such file or directory.";
                 },
                 "Total Records: 3"},
        FailCase{"CountTooLarge",
                 [](const TempToolDir& t) { t.Write("lang.ZELT", MakeTableHeader(0xFFFFFFFFu)); },
                 [](const TempToolDir&) { return std::string("Range check error."); },
                 "Total Records: 4294967295"},
        // A table cut short inside its entry table, or inside its header: the window's own
        // texts for them, with the full stop the error display adds after a letter, not a bracket.
        FailCase{"EntryTableCutShort",
                 [](const TempToolDir& t) {
                     // Keeps the 8-byte header, the first 8-byte entry and 7 bytes of the second.
                     // Entry 2 lacks one byte, while the count of 3 in the header is still whole.
                     t.Write("lang.ZELT",
                             MakeTable({{1, "a"}, {2, "b"}, {3, "c"}}).substr(0, 8 + 8 + 7));
                 },
                 [](const TempToolDir&) {
                     return std::string("Entry 2 of 3 lies beyond the end of the file.");
                 },
                 "Total Records: 3"},
        FailCase{"ShorterThanAHeader", [](const TempToolDir& t) { t.Write("lang.ZELT", "ZELT"); },
                 [](const TempToolDir&) {
                     return std::string("The file is shorter than a string table header (8 bytes)");
                 },
                 ""},
        FailCase{"MissingParsed",
                 [](const TempToolDir& t) { std::filesystem::remove_all(t.Path() + "Parsed"); },
                 [](const TempToolDir&) { return std::string("Invalid filename."); },
                 "Total Records: 3"}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// An export that is a FIFO whose reader goes away during the run: the write fails as any
// failed write does, where the broken pipe's signal would end the window without a word.
TEST_F(RunTest, AnExportPipeWhoseReaderLeavesFailsTheRunInTheWindow) {
    const std::string fifo = tool.ExportPath("lang.ZELT");
    // This works only because the export does not exist yet; mkfifo fails on a path that is
    // already there.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With O_NONBLOCK a read-only open of a FIFO returns at once. Without it the call would wait
    // for a writer that this same thread has yet to start. Having a reader in place also lets the
    // run open the export for writing without blocking.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    window->onRow = [&] {  // the export is open by the first row
        // This is the only reader, so a write after it closes fails with EPIPE. The hook runs for
        // every row, and the -1 keeps it from closing the same descriptor number twice.
        if (reader >= 0) ::close(reader);
        reader = -1;
    };
    ClickOpen();
    // Closes the reader if the run ended before adding a row.
    if (reader >= 0) ::close(reader);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text.toStdString(), "I/O error " + std::to_string(EPIPE) + ".");
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    ExpectIdleControls();
    EXPECT_EQ(StatusText(1), "");
    EXPECT_TRUE(CanLockExclusively(table));
}

// An export past the file-size limit (ulimit -f): the write fails as on a full disk, where the
// limit's signal would end the window without a word; the export keeps the bytes it took.
TEST_F(RunTest, AnExportPastTheFileSizeLimitFailsTheRunInTheWindow) {
    // The limit is in bytes and falls inside the first entry: "[alpha]" and CR LF take 9, so the
    // export ends after the "H" of "Hi".
    constexpr rlim_t kLimit = 10;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // A soft limit may not exceed the hard one, so setrlimit would refuse 10 under a lower hard
    // limit.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < kLimit)
        GTEST_SKIP() << "the file-size limit is below the test's";
    // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
    // process could not raise it again.
    const rlimit limited{kLimit, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for the whole process, so it is put back straight after the run, before an
    // assertion can leave the test early.
    ClickOpen();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text.toStdString(), "I/O error " + std::to_string(EFBIG) + ".");
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    ExpectIdleControls();
    EXPECT_EQ(ReadWholeFile(tool.ExportPath("lang.ZELT")), ExpectedExport().substr(0, kLimit));
    EXPECT_TRUE(CanLockExclusively(table));
}

TEST_F(RunTest, CancellingTheDialogChangesNothing) {
    ClickOpen();
    // The first run's Done box is dropped, so the empty check below speaks only of the cancelled
    // click.
    answerer.boxes.clear();
    Control<QPlainTextEdit>(*window, "nStrEdit").setPlainText("kept");
    // An empty chosen makes ChooseFile return no path, just as a cancelled dialog does.
    window->chosen.reset();
    ClickOpen();
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(Rows().StoredRows(), 3u);
    EXPECT_EQ(Control<QPlainTextEdit>(*window, "nStrEdit").toPlainText(), "kept");
    EXPECT_EQ(StatusText(0), "Total Records: 3");
    EXPECT_EQ(Bar().maximum(), 3);
}

TEST_F(RunTest, ClosingDuringARunFinishesItShowsDoneThenEnds) {
    bool visibleAfterClose = false;
    window->onProgress = [&](std::int32_t position) {
        if (position != 1) return;
        const bool closed = window->close();  // false: the close was taken as a request
        // Lets events the close may have posted be handled while the run is still going, so a hide
        // that came late would be noticed too.
        QCoreApplication::processEvents();
        visibleAfterClose = window->isVisible() && !closed;
    };
    // Queued so that the run starts inside exec() below and its end can finish that event loop.
    QTimer::singleShot(0, window.get(), [this] { ClickOpen(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Tells an event loop ended by the 20-second watchdog from one ended by the window closing.
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    watchdog.start(20000);
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(visibleAfterClose);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].title, "Done");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Rows().StoredRows(), 3u);
    EXPECT_EQ(ReadWholeFile(tool.ExportPath("lang.ZELT")), ExpectedExport());
}

TEST_F(RunTest, ExitEndsTheApplicationAtOnce) {
    // The click has to come from inside exec(), as the test expects the button to end that loop.
    QTimer::singleShot(0, window.get(), [this] {
        QTest::mouseClick(&Control<QPushButton>(*window, "btnExit"), Qt::LeftButton);
    });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::quit(); });
    watchdog.start(20000);
    QApplication::exec();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(answerer.boxes.empty());
}

// What Qt's model tester reports (its own logging category) while it lives.
class ModelTesterFailures {
  public:
    // The handler replaces the previous one and keeps only the model tester's category; other
    // messages logged meanwhile are dropped rather than counted as failures.
    ModelTesterFailures() {
        collected().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context,
                                              const QString& text) {
            // The null check comes first because a string_view cannot be built from a null
            // pointer.
            if (context.category != nullptr && std::string_view(context.category) == "qt.modeltest")
                collected().push_back(text.toStdString());
        });
    }
    ~ModelTesterFailures() { qInstallMessageHandler(previous_); }
    std::vector<std::string> Messages() const { return collected(); }

  private:
    // Static because the handler is a plain function pointer without captures; the constructor
    // empties it for each use.
    static std::vector<std::string>& collected() {
        static std::vector<std::string> messages;
        return messages;
    }
    QtMessageHandler previous_;
};

// Every way the window changes its list, watched by Qt's model tester: rows published frame
// by frame, the clearing at each new run, a caption edit, a run that fails halfway, and a run
// that starts while a caption is being edited. After each run nothing is selected.
TEST_F(RunTest, TheListsModelPassesQtsTesterThroughEveryChange) {
    constexpr int kEntries = 600;
    // The hashes run on from that of "alpha", so entry 0 matches the list and its caption is
    // "alpha", which the last run below relies on.
    std::vector<TextEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.push_back({HashLabel("alpha") + static_cast<std::uint32_t>(i), "text"});
    window->chosen = tool.Write("many.ZELT", MakeTable(entries));
    auto& list = Control<RowTableView>(*window, "FLV");
    ModelTesterFailures failures;
    // Declared after the collector, so the tester is gone before the message handler is put back.
    QAbstractItemModelTester tester(&list.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    int insertions = 0;
    QObject::connect(&list.Rows(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    // The assertions inside leave only this lambda, not the test. The typed text is expected to
    // replace the old caption, not extend it, as the later check for "renamed" shows.
    const auto editFirstCaption = [&](const char* typed) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list.setFocus();
        list.setCurrentIndex(list.Rows().index(0, 0));
        QTest::keyClick(&list, Qt::Key_F2);
        auto* editor = list.findChild<QLineEdit*>("FLVCaptionEditor");
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, typed);
    };
    const auto expectNoSelection = [&](const char* after) {
        EXPECT_EQ(list.SelectedRow(), -1) << after;
    };

    // A frame's time passes now and then, so the rows come in several insertions.
    window->onProgress = [](std::int32_t position) {
        // Positions 200, 400 and 600 each wait 20 ms, which spreads the 600 rows over more than
        // one publication.
        if (position % 200 == 0) QTest::qSleep(20);
    };
    ClickOpen();
    EXPECT_GT(insertions, 1);
    EXPECT_EQ(list.Rows().rowCount(), kEntries);
    expectNoSelection("the first run");

    editFirstCaption("renamed");
    // Return commits the edit into the model.
    QTest::keyClick(list.findChild<QLineEdit*>("FLVCaptionEditor"), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.Rows().Label(0), "renamed");

    int rows = 0;
    window->onRow = [&] {
        // The hook runs after the row is stored, so the throw at the 300th call leaves 300 rows,
        // and all of them must be published although the run failed.
        if (++rows == kEntries / 2) throw std::runtime_error("Stopped halfway");
    };
    ClickOpen();
    window->onRow = nullptr;
    EXPECT_EQ(answerer.boxes.back().text, "Stopped halfway.");
    EXPECT_EQ(list.Rows().rowCount(), kEntries / 2);
    expectNoSelection("the failed run");

    // No Return follows, so the editor is still open when the next run clears and refills the rows
    // under it.
    editFirstCaption("typed meanwhile");
    window->OpenFile(*window->chosen);
    EXPECT_EQ(list.Rows().rowCount(), kEntries);
    // The unfinished text must not land in the new run's first row.
    EXPECT_EQ(list.Rows().Label(0), "alpha");
    expectNoSelection("the run over the edit");

    EXPECT_EQ(failures.Messages(), std::vector<std::string>{});
}

// Uses the plain TMain, whose ChooseFile is not overridden, so a real file dialog opens and the
// answerer's hook fills it in.
TEST(RunDialogTest, ATypedNameOfAMissingFilePassesTheDialogAndFailsAtTheOpen) {
    TempToolDir tool;
    tool.WriteList(kList);
    TMain window(tool.Path());
    window.show();
    ModalAnswerer answerer;
    answerer.onFileDialog = [](QFileDialog& dialog) {
        dialog.selectFile("missing.ZELT");
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();  // as Enter in the name box does
    };
    QTest::mouseClick(&Control<QPushButton>(window, "btnOpen"), Qt::LeftButton);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    // The bare name resolves against the tool directory, so the error shows the full path, and it
    // comes from the run's open rather than from the dialog.
    EXPECT_EQ(answerer.boxes[0].text.toStdString(),
              "Cannot open file \"" + tool.Path() + "missing.ZELT\". No such file or directory.");
    for (const char* name : BusyControlNames())
        EXPECT_TRUE(Control<QWidget>(window, name).isEnabled()) << name;
}

}  // namespace
