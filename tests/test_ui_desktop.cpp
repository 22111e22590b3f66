// The window as desktop software: its command line, a table given to it or dropped on it, and
// the looks a window manager exposes (greyed boxes, the error box's caption).
#include <gtest/gtest.h>

#include <filesystem>

#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "dropped_table.h"
#include "error_display.h"
#include "label_hash.h"
#include "row_table_view.h"
#include "run_fixtures.h"
#include "test_ui_support.h"
#include "window_arguments.h"

namespace {

// ---- The command line ----

struct ArgumentsCase {
    // Doubles as the suffix of the generated test's name, so it must be unique among the cases and
    // made of letters and digits, without blanks.
    const char* name;
    std::vector<std::string_view> arguments;
    // Compared only when error is nullptr. In a case with an error the test returns before it
    // looks at mode and file.
    WindowOptions::Mode mode;
    std::optional<std::string> file;
    const char* error;  // nullptr: no usage error
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(WindowArgumentsTest, ParsesAsTheUsageSays) {
    const ArgumentsCase& c = GetParam();
    const auto parsed = ParseWindowArguments(c.arguments);
    if (c.error != nullptr) {
        // The parser returns either an error or options. The fatal check comes first because
        // std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<WindowUsageError>(parsed));
        EXPECT_EQ(std::get<WindowUsageError>(parsed).message, c.error);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(parsed));
    EXPECT_EQ(std::get<WindowOptions>(parsed).mode, c.mode);
    EXPECT_EQ(std::get<WindowOptions>(parsed).file, c.file);
}

using Mode = WindowOptions::Mode;
// Several cases fix which argument wins. A version request before an unknown option gives the
// version, while an unknown option before a help request gives the error. After the first double
// dash, arguments that begin with a dash are file names, and a second double dash is one as well.
// The limit of one file counts names on both sides of the double dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowArgumentsTest,
    testing::Values(
        ArgumentsCase{"Nothing", {}, Mode::Window, std::nullopt, nullptr},
        ArgumentsCase{"OneFile", {"/t/lang.ZELT"}, Mode::Window, "/t/lang.ZELT", nullptr},
        ArgumentsCase{"DashIsAFile", {"-"}, Mode::Window, "-", nullptr},
        ArgumentsCase{"AfterDoubleDash", {"--", "--help"}, Mode::Window, "--help", nullptr},
        ArgumentsCase{"Help", {"--help"}, Mode::Help, std::nullopt, nullptr},
        ArgumentsCase{"ShortHelpAfterFile", {"a.ZELT", "-h"}, Mode::Help, std::nullopt, nullptr},
        ArgumentsCase{"Version", {"--version", "--bogus"}, Mode::Version, std::nullopt, nullptr},
        ArgumentsCase{
            "UnknownOption", {"--bogus"}, Mode::Window, std::nullopt, "unknown option '--bogus'"},
        ArgumentsCase{"TwoFiles",
                      {"a.ZELT", "b.ZELT"},
                      Mode::Window,
                      std::nullopt,
                      "only one FILE can be given"},
        ArgumentsCase{"EmptyFile", {""}, Mode::Window, std::nullopt, "FILE is empty"},
        ArgumentsCase{"SecondDoubleDashIsAFile", {"--", "--"}, Mode::Window, "--", nullptr},
        ArgumentsCase{
            "EmptyAfterDoubleDash", {"--", ""}, Mode::Window, std::nullopt, "FILE is empty"},
        ArgumentsCase{"SecondFileAfterDoubleDash",
                      {"a.ZELT", "--", "b.ZELT"},
                      Mode::Window,
                      std::nullopt,
                      "only one FILE can be given"},
        ArgumentsCase{"ErrorBeforeHelp",
                      {"-x", "--help"},
                      Mode::Window,
                      std::nullopt,
                      "unknown option '-x'"}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return std::string(info.param.name); });

// The byte E9 followed by a full stop is not valid UTF-8, and FF occurs nowhere in UTF-8. A path
// that passed through a QString as UTF-8 would come back with replacement characters and name
// another file.
TEST(AbsoluteFilePath, KeepsTheBytesOfANameThatIsNotUtf8) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(AbsoluteFilePath("lat\xE9.ZELT"), cwd + "/lat\xE9.ZELT");
    EXPECT_EQ(AbsoluteFilePath("sub/\xFF.ZELT"), cwd + "/sub/\xFF.ZELT");
    // A path that is absolute already comes back unchanged, without the working directory in
    // front.
    EXPECT_EQ(AbsoluteFilePath("/t/lat\xE9.ZELT"), "/t/lat\xE9.ZELT");
}

// ---- A table given on the command line or dropped on the window ----

class TableGivenTest : public testing::Test {
  protected:
    void SetUp() override {
        tool.WriteList("alpha\r\nlast\r\n");
        // The only record is keyed by the hash of a label that is in the list, so the export can
        // show the name alpha instead of a hash. The extension's mixed case is deliberate input
        // for the drag test.
        table = tool.Write("data/Lang.Zelt", MakeTable({{HashLabel("alpha"), "Hi"}}));
        window = std::make_unique<TMain>(tool.Path());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A file dialog that opens is noted and rejected, so a test that should do without one
        // fails on dialogShown instead of waiting for a choice.
        answerer.onFileDialog = [this](QFileDialog& dialog) {
            dialogShown = true;
            dialog.reject();
        };
    }
    bool Converted() const {
        // A missing export compares unequal to the text, so this is simply false before the run
        // has written the file and can be polled while waiting.
        return ReadWholeFile(tool.ExportPath("Lang.Zelt")) == "[alpha]\r\nHi\r\n\r\n";
    }
    std::vector<QString> BoxTitles() const {
        std::vector<QString> titles;
        for (const ModalAnswerer::Box& box : answerer.boxes) titles.push_back(box.title);
        return titles;
    }

    // Declared first and so destroyed last: the directory outlives the window that works in it.
    // The answerer likewise outlives the window.
    TempToolDir tool;
    std::string table;
    ModalAnswerer answerer;
    std::unique_ptr<TMain> window;
    bool dialogShown = false;
};

TEST_F(TableGivenTest, OpenFileRunsTheTableWithoutTheDialog) {
    window->OpenFile(table);
    EXPECT_FALSE(dialogShown);
    // Checked without waiting: OpenFile returns only when the run is over and its box has been
    // answered.
    EXPECT_TRUE(Converted());
    EXPECT_EQ(BoxTitles(), std::vector<QString>{"Done"});
    // The next [OPEN] shows the dialog again.
    QTest::mouseClick(&Control<QPushButton>(*window, "btnOpen"), Qt::LeftButton);
    EXPECT_TRUE(dialogShown);
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // Text is set beside the addresses because a line edit accepts dragged text. That makes the
    // data tempting to the text box, which a table's drag must get past. An empty list gives data
    // with text alone.
    data->setText(urls.isEmpty() ? QStringLiteral("text") : urls.first().toString());
    return data;
}

TEST_F(TableGivenTest, DragIsTakenOnlyForOneLocalTable) {
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
    };
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(table));
    const Case cases[] = {
        {"MixedCaseExtension", {file}, true},
        {"UpperCaseExtension", {QUrl::fromLocalFile("/t/sample.ZELT")}, true},
        {"OtherExtension", {QUrl::fromLocalFile("/t/sample.ZELT.txt")}, false},
        {"TwoTables", {file, QUrl::fromLocalFile("/t/b.ZELT")}, false},
        {"RemoteTable", {QUrl("https://example.org/sample.ZELT")}, false},
        {"TextOnly", {}, false},
    };
    // Over the window itself and over the text box, which would take text drops for itself.
    QWidget* targets[] = {window.get(), &Control<QLineEdit>(*window, "edtText")};
    for (const Case& c : cases) {
        // The event is sent straight to each target, so the outcome does not depend on which
        // widget lies under the point (20, 20).
        for (QWidget* target : targets) {
            SCOPED_TRACE(std::string(c.name) + " over " + target->objectName().toStdString());
            const auto data = Urls(c.urls);
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, data.get(),
                                  Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            // A refused case is checked on the window only. The text box may accept the same data
            // as ordinary text, which is its own affair.
            if (c.taken) {
                EXPECT_TRUE(enter.isAccepted());
                EXPECT_EQ(enter.dropAction(), Qt::CopyAction);  // the file stays where it is
            } else if (target == window.get()) {
                EXPECT_FALSE(enter.isAccepted());
            }
        }
    }
    // Only enter events were sent, so neither a run nor inserted text may have followed.
    EXPECT_FALSE(Converted());
    EXPECT_EQ(Control<QLineEdit>(*window, "edtText").text().toStdString(), "");
}

// A file manager sends the name's bytes percent-encoded, UTF-8 or not: the path is those bytes.
TEST(DroppedTable, IsThePathsBytesAsTheUriGivesThem) {
    // The extension is matched without regard to case, but it must come last, so a name that ends
    // in .ZELT.txt gives no path. In the third case %20, %3A and %25 become a blank, a colon and a
    // percent sign; decoding happens once.
    const struct {
        const char* uriList;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///t/%FF%FE.ZELT\r\n", "/t/\xFF\xFE.ZELT"},
        {"file:///t/%C3%A9t%C3%A9.zelt\r\n", "/t/\xC3\xA9t\xC3\xA9.zelt"},
        {"file:///t/act%201%3A2%25.Zelt\r\n", "/t/act 1:2%.Zelt"},
        {"file:///t/%FF.ZELT.txt\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uriList);
        QMimeData data;
        // The raw list is set as bytes instead of through setUrls, so that the percent-encoding
        // reaches the code exactly as written here.
        data.setData(QStringLiteral("text/uri-list"), QByteArray(c.uriList));
        EXPECT_EQ(DroppedTable(data), c.path);
    }
}

TEST_F(TableGivenTest, DroppedTableRunsOnceTheDropHasReturned) {
    const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(table))});
    // As a drag arrives: entering picks the widget that the drop then goes to.
    auto& box = Control<QLineEdit>(*window, "edtText");
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(Converted());  // not inside the drop
    // The wait turns the event loop, which is where the run put off by the drop gets its chance to
    // start; five seconds is the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Converted(); }, 5000));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(BoxTitles(), std::vector<QString>{"Done"});
    EXPECT_EQ(Control<QLineEdit>(*window, "edtText").text().toStdString(), "");
}

// The caption editor, made after the window, would take a table's drop as the text of its
// address; like the window's other text boxes it leaves the table to the window.
TEST_F(TableGivenTest, ATableDroppedOnTheCaptionEditorStartsARun) {
    window->OpenFile(table);  // a row to edit
    // The first run's export is removed, so that Converted() can become true again only through
    // the run that the drop starts.
    std::filesystem::remove(tool.ExportPath("Lang.Zelt"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto& list = Control<RowTableView>(*window, "FLV");
    list.setFocus();
    list.setCurrentIndex(list.Rows().index(0, 0));
    QTest::keyClick(&list, Qt::Key_F2);
    // A guarded pointer, because a run deletes an open caption editor: it turns null instead of
    // dangling.
    const QPointer<QLineEdit> editor = list.findChild<QLineEdit*>("FLVCaptionEditor");
    ASSERT_TRUE(editor && editor->isVisible());

    const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(table))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    // The run starts once the drop has returned: the editor is there still, its text untouched.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text().toStdString(), "alpha");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Converted(); }, 5000));
    // One box from the OpenFile call that supplied the row and one from the dropped table's run.
    EXPECT_EQ(BoxTitles(), (std::vector<QString>{"Done", "Done"}));
    EXPECT_EQ(list.Rows().Label(0), "alpha");
}

// A run deletes a caption editor open in the list, and the focus the editor held goes back to
// the list, as closing the editor first would give it, not on to the next control. A click on
// [OPEN] takes the focus itself, which the run then returns to [OPEN].
TEST_F(TableGivenTest, ARunOverAnOpenCaptionEditorLeavesTheFocusWhereClosingItWould) {
    // start sets off a run while the caption editor is open; focus is the object name of the
    // control that must hold the focus once the run is over.
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* focus;
    };
    const Case cases[] = {
        {"dropped table",
         [this] {
             const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(table))});
             QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, data.get(), Qt::LeftButton,
                                   Qt::NoModifier);
             QApplication::sendEvent(window.get(), &enter);
             QDropEvent drop(QPointF(20, 100), Qt::CopyAction, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
             QApplication::sendEvent(window.get(), &drop);
         },
         "FLV"},
        {"[OPEN]",
         [this] {
             // Takes the place of the handler from SetUp that rejects the dialog, and chooses the
             // table instead. The cast to QDialog is needed because accept() is protected in
             // QFileDialog but public in its base class.
             answerer.onFileDialog = [this](QFileDialog& dialog) {
                 dialog.selectFile(QString::fromStdString(table));
                 static_cast<QDialog&>(dialog).accept();
             };
             QTest::mouseClick(&Control<QPushButton>(*window, "btnOpen"), Qt::LeftButton);
         },
         "btnOpen"},
    };
    auto& list = Control<RowTableView>(*window, "FLV");
    // Gives a name even when no widget has the focus, so a lost focus fails as "none" and not as a
    // null pointer.
    const auto focusName = [] {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName().toStdString() : std::string("none");
    };
    window->OpenFile(table);  // rows to edit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list.setFocus();
        list.setCurrentIndex(list.Rows().index(0, 0));
        QTest::keyClick(&list, Qt::Key_F2);
        // The premise of the case: unless the editor really holds the focus, the comparison at the
        // end would prove nothing about the run.
        ASSERT_EQ(focusName(), "FLVCaptionEditor");
        // Earlier runs have left boxes too, so the end of this run is recognised by the count
        // growing past its present value. That serves both cases: the drop returns before its run,
        // while the click returns after it.
        const std::size_t boxes = answerer.boxes.size();
        c.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.boxes.size() > boxes; }, 5000));
        EXPECT_EQ(BoxTitles().back(), "Done");
        window->activateWindow();  // the done box had it
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(focusName(), c.focus);
    }
}

TEST(TableGivenDuringARun, IsRefused) {
    TempToolDir tool;
    tool.WriteList("alpha\r\nlast\r\n");
    ScriptedMain window(tool.Path());
    window.chosen = tool.Write("a.ZELT", MakeTable({{HashLabel("alpha"), "Hi"}}));
    const std::string other = tool.Write("b.ZELT", MakeTable({{HashLabel("alpha"), "Ho"}}));
    ModalAnswerer answerer;
    // Starts empty so that a run which never calls onRow cannot pass: an empty optional is not
    // equal to false.
    std::optional<bool> acceptedDuringRun;
    // Runs in the middle of the first table's run, where a second table is offered both by drag
    // and by OpenFile.
    window.onRow = [&] {
        const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(other))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        acceptedDuringRun = enter.isAccepted();
        window.OpenFile(other);  // the command line's way in: ignored as well
    };
    window.show();
    QTest::mouseClick(&Control<QPushButton>(window, "btnOpen"), Qt::LeftButton);
    EXPECT_EQ(acceptedDuringRun, false);
    EXPECT_FALSE(ReadWholeFile(tool.ExportPath("b.ZELT")).has_value());
    // A second run, or a message about the refused table, would have added another box.
    EXPECT_EQ(answerer.boxes.size(), 1u);
}

// ---- What a window manager shows ----

double Luminance(QRgb rgb) {
    // Turns a channel of 0 to 255 into linear light, since the stored values are not proportional
    // to brightness. The weights below add up to 1, so white gives 1.0 and black 0.0.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

TEST(DisabledBoxes, DrawTheirTextReadablyOnAGreyedBackground) {
    TempToolDir tool;
    TMain window(tool.Path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& text = Control<QLineEdit>(window, "edtText");
    auto& hash = Control<QLineEdit>(window, "edtHash");
    // Setting the text also fills the hash box through the calculator, so both boxes have
    // characters to measure.
    text.setText("WWWWWWWW");
    // Taken before SetBusy, in the order of the loop below, which pairs them with the boxes
    // through index.
    const QColor enabledBase[] = {text.palette().color(QPalette::Active, QPalette::Base),
                                  hash.palette().color(QPalette::Active, QPalette::Base)};
    window.SetBusy(true);
    int index = 0;
    for (QLineEdit* box : {&text, &hash}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_FALSE(box->isEnabled());
        const QImage image = box->grab().toImage();
        // The background is the commonest colour inside the border; the text the darkest.
        std::map<QRgb, int> counts;
        double darkest = 1.0;
        // Three pixels are left out on every side, so that the frame counts neither as background
        // nor as text.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x) {
                // Alpha is forced to opaque so that equal colours fall under one key in the map.
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                ++counts[pixel];
                // If no text were drawn, the darkest pixel would be the background itself and the
                // ratio below would be 1, well short of 3.
                darkest = std::min(darkest, Luminance(pixel));
            }
        }
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                return a.second < b.second;
            })->first;
        EXPECT_NE(QColor(background), enabledBase[index++]) << "not greyed";
        // The contrast ratio of the text against its background, at least 3 to 1.
        EXPECT_GE((Luminance(background) + 0.05) / (darkest + 0.05), 3.0);
    }
    window.SetBusy(false);
}

TEST(ErrorBox, IsWideEnoughForItsCaption) {
    int width = 0;
    int needed = 0;
    // ShowDefaultError blocks until its box closes, so the measuring is queued beforehand and runs
    // in the box's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // needed then stays 0, which the fatal check after the call reports.
        if (box == nullptr) return;
        QFont bold = box->font();
        bold.setBold(true);
        // The caption in a bold face, and the title bar's icon and three buttons beside it.
        needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) +
                 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        width = box->width();
        box->close();
    });
    ShowDefaultError(std::string_view("Range check error"));
    ASSERT_GT(needed, 0);
    EXPECT_GE(width, needed);
}

}  // namespace
