// The main window outside a run: its first showing, the hash calculator, the list's click,
// keyboard and caption editing, and the open-file dialog.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#include "editor_wrap.h"
#include "progress_bar.h"
#include "row_table_view.h"
#include "run_fixtures.h"
#include "status_panels.h"
#include "test_ui_support.h"
#include "window_placement.h"

namespace {

// Builds a window per test but leaves it hidden, so that tests needing focus or clicks call
// ShowActive themselves. The accessors look the controls up by object name in the present window
// and stay right when a test replaces it.
class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // Removed so that the first-showing test can tell that the window makes the folder itself.
        std::filesystem::remove(tool.Path() + "Parsed");
        window = std::make_unique<TMain>(tool.Path());
    }
    void ShowActive() {
        window->show();
        window->activateWindow();
        // Focus and key handling need an active window. A fatal failure here leaves only this
        // helper; the calling test still goes on, marked as failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Three rows as a run leaves them, shown in the list.
    void AddThreeRows() {
        // The three differ on purpose: a named caption, one that is a hash with a line break in
        // its text, and one with an empty text.
        window->AddRow("menu.start", "Start a new journey");
        window->AddRow("0x39EFC377", "two\r\nlines");
        window->AddRow("menu.quit", "");
        Rows().Publish();
    }
    RowTableView& List() const { return Control<RowTableView>(*window, "FLV"); }
    RowTableModel& Rows() const { return List().Rows(); }
    QPoint RowPoint(int row) const {
        // In the viewport's coordinates, where the clicks are sent. An x of 20 lies in the caption
        // column, so a second click on a selected row can open its editor.
        return {20, List().visualRect(Rows().index(row, 0)).center().y()};
    }
    QWidget* Viewport() const { return List().viewport(); }
    // The in-place caption editor while it is open, else nullptr.
    QLineEdit* CaptionEditor() const {
        // All editors are looked through because a closed one may still exist, hidden, until the
        // event loop deletes it; the first child found by name could be that one.
        for (QLineEdit* editor : List().findChildren<QLineEdit*>("FLVCaptionEditor")) {
            if (editor->isVisible()) return editor;
        }
        return nullptr;
    }
    QString StatusText(int panel) const {
        return Control<StatusPanels>(*window, "sBar").Text(panel);
    }
    QString EditorText() const {
        return Control<QPlainTextEdit>(*window, "nStrEdit").toPlainText();
    }
    QString EditorCaption() const { return Control<QGroupBox>(*window, "grpDebug").title(); }

    TempToolDir tool;
    std::unique_ptr<TMain> window;
};

TEST_F(MainWindowTest, FirstShowingState) {
    ShowActive();
    const TMain& w = *window;
    EXPECT_EQ(w.windowTitle(), "Velmora ZELT Parser v1.0.0.1");
    EXPECT_TRUE(std::filesystem::is_directory(tool.Path() + "Parsed"));
    EXPECT_EQ(w.size(), QSize(813, 604));
    // Equal limits make the size fixed, which goes with the missing maximize button.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(Rows().StoredRows(), 0u);
    EXPECT_EQ(EditorText(), "");
    // This wording belongs to a window not yet clicked in. A click on empty space later gives
    // "[Editing Label] : Idle" instead.
    EXPECT_EQ(EditorCaption(), "[Editing] : Idle");
    EXPECT_EQ(StatusText(0), "");
    EXPECT_EQ(StatusText(1), "");
    const auto& bar = Control<SmoothProgressBar>(w, "pBar");
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(Control<QLineEdit>(w, "edtText").text(), "");
    EXPECT_EQ(Control<QLineEdit>(w, "edtHash").text(), "");
    for (const char* name : BusyControlNames())
        EXPECT_TRUE(Control<QWidget>(w, name).isEnabled()) << name;
    // The tab order test relies on this starting point.
    EXPECT_EQ(QApplication::focusWidget(), &Control<QPushButton>(w, "btnOpen"));
}

TEST_F(MainWindowTest, ControlsLieWhereTheFormPutsThem) {
    // The caption is compared for buttons and group boxes only; for the other controls the empty
    // string is not looked at.
    struct Place {
        const char* name;
        QRect geometry;
        QString caption;
    };
    // geometry() counts from the parent's corner, not the window's, which is how FLV and nStrEdit
    // can both lie at (8, 20): each sits inside its own group box.
    const Place places[] = {
        {"btnOpen", {8, 552, 75, 25}, "[OPEN]"},
        {"btnExit", {654, 552, 75, 25}, "[EXIT]"},
        {"btnAbout", {734, 552, 75, 25}, "[ABOUT]"},
        {"sBar", {0, 585, 813, 19}, ""},
        {"grpText", {8, 40, 801, 369}, "[Parsed Text]"},
        {"FLV", {8, 20, 785, 341}, ""},
        {"grpDebug", {8, 416, 801, 105}, "[Editing] : Idle"},
        {"nStrEdit", {8, 20, 785, 77}, ""},
        {"pBar", {8, 528, 801, 16}, ""},
        {"edtText", {8, 8, 689, 21}, ""},
        {"edtHash", {704, 8, 105, 21}, ""},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const QWidget& control = Control<QWidget>(*window, place.name);
        EXPECT_EQ(control.geometry(), place.geometry);
        if (auto* button = qobject_cast<const QPushButton*>(&control)) {
            EXPECT_EQ(button->text(), place.caption);
        }
        if (auto* group = qobject_cast<const QGroupBox*>(&control)) {
            EXPECT_EQ(group->title(), place.caption);
        }
    }
    const QHeaderView& header = *List().horizontalHeader();
    EXPECT_EQ(header.model()->headerData(0, Qt::Horizontal).toString(), "Label / Hash");
    EXPECT_EQ(header.model()->headerData(1, Qt::Horizontal).toString(), "String");
    // The two columns take 310 + 450 = 760 of the list's 785 pixels, which leaves a narrow strip
    // at the right that belongs to no cell.
    EXPECT_EQ(header.sectionSize(0), 310);
    EXPECT_EQ(header.sectionSize(1), 450);
    EXPECT_EQ(List().palette().color(QPalette::Text), QColor(128, 0, 0));
    EXPECT_EQ(Control<QWidget>(*window, "nStrEdit").palette().color(QPalette::Text),
              QColor(0, 0, 255));
    EXPECT_EQ(Control<QWidget>(*window, "edtText").palette().color(QPalette::Base),
              QColor(166, 202, 240));
    EXPECT_EQ(Control<QWidget>(*window, "edtHash").palette().color(QPalette::Base),
              QColor(192, 220, 192));
}

TEST_F(MainWindowTest, TabMovesThroughTheControlsInOrder) {
    ShowActive();
    // The walk starts on btnOpen, which has the focus at first showing, so seven steps go once
    // round and end there again.
    const QStringList expected = {"btnExit", "FLV",     "btnAbout", "nStrEdit",
                                  "edtText", "edtHash", "btnOpen"};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        // The focus widget is asked for anew at each step, because the key has to go to wherever
        // the last one moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, expected);
}

TEST(WindowPlacement, CentresOnTheDesktopWithIntegerHalvesAndNoNegativeCorner) {
    struct Case {
        QRect desktop;
        QSize outer;
        QPoint expected;
    };
    // The first case is (1280 - 813) / 2 = 233 and (1024 - 604) / 2 = 210. What may not go
    // negative is the distance from the desktop's own corner: in the last case the desktop starts
    // at -1280, so adding 873 gives a valid x of -407.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {813, 604}, {233, 210}},
        {{0, 0, 1024, 768}, {819, 633}, {102, 67}},  // odd differences round down
        {{0, 0, 640, 480}, {813, 604}, {0, 0}},      // larger than the desktop
        {{-1280, 0, 2560, 1024}, {813, 604}, {-1280 + 873, 210}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopCentre(c.desktop, c.outer), c.expected);
}

TEST(WindowPlacement, KeepsTheDesktopsMiddleOnlyWhereTheScreensShowAllOfTheWindow) {
    struct Case {
        const char* name;
        QList<QRect> screens;  // the primary one first
        QPoint expected;
    };
    const QSize outer(813, 604);
    // In the third case the middle of the joint 3000 by 1920 area is (1093, 658). The window would
    // end at 1262, below the landscape screen's 1080, so it moves up to 476. In the fourth the
    // middle is (1236, 238), where the part on the laptop's screen would reach 842, below its 768,
    // so the window moves right to 1366. In the last the middle touches neither screen, and the
    // primary one takes the window at its nearest corner.
    const Case cases[] = {
        {"one screen", {{0, 0, 1280, 1024}}, {233, 210}},
        {"side by side, across both", {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, {873, 210}},
        {"landscape and portrait, up onto the landscape one",
         {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}},
         {1093, 1080 - 604}},
        {"a laptop's screen beside a larger one, onto the larger one",
         {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}},
         {1366, 238}},
        {"larger than the only screen", {{0, 0, 640, 480}}, {0, 0}},
        {"the middle on no screen, onto the primary one",
         {{0, 0, 1000, 1000}, {3000, 3000, 1000, 1000}},
         {1000 - 813, 1000 - 604}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceOnScreens(c.screens, outer), c.expected);
    }
}

TEST_F(MainWindowTest, HashCalculatorShowsUppercaseDigitsAndNothingForAnEmptyText) {
    ShowActive();
    auto& text = Control<QLineEdit>(*window, "edtText");
    auto& hash = Control<QLineEdit>(*window, "edtHash");
    struct Case {
        const char* typed;
        const char* digits;
    };
    // The three spellings of abc share a hash, so case does not count, while the trailing blank in
    // the last case does: the text is not trimmed before hashing.
    const Case cases[] = {{"abc", "ED131F5B"},
                          {"ABC", "ED131F5B"},
                          {"AbC", "ED131F5B"},
                          {"hello", "C8FD181B"},
                          {"abc ", "499959C4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing first keeps the previous case's letters out of this one; the keys that follow
        // then build the text one change at a time.
        text.clear();
        QTest::keyClicks(&text, QString::fromLatin1(c.typed));
        EXPECT_EQ(hash.text(), c.digits);
        EXPECT_EQ(text.text(), c.typed);  // the box keeps the letters as typed
    }
    // The hash follows text set by the program as well as typed text.
    text.setText("a");
    EXPECT_EQ(hash.text(), "CA2E9442");
    QTest::keyClick(&text, Qt::Key_Backspace);
    EXPECT_EQ(hash.text(), "");  // not eight zeros
}

TEST_F(MainWindowTest, HashBoxCanBeSelectedButNotTypedInto) {
    ShowActive();
    Control<QLineEdit>(*window, "edtText").setText("abc");
    auto& hash = Control<QLineEdit>(*window, "edtHash");
    hash.setFocus();
    // The keys go to the box while it has the focus, so it is being read-only that keeps them out,
    // not a missing focus.
    QTest::keyClicks(&hash, "zz");
    EXPECT_EQ(hash.text(), "ED131F5B");
    hash.selectAll();
    EXPECT_EQ(hash.selectedText(), "ED131F5B");
}

TEST_F(MainWindowTest, ClickOnARowShowsItAndClickBelowTheRowsClearsTheEditor) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_EQ(List().SelectedRow(), 0);
    // The editor shows the row's text with one line break added at its end, which is why even a
    // single-line text ends in one here.
    EXPECT_EQ(EditorText(), "Start a new journey\n");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : menu.start");

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    // The stored pair of carriage return and line feed counts as one line break in the editor,
    // unlike in a cell, where it shows as two blanks.
    EXPECT_EQ(EditorText(), "two\nlines\n");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : 0x39EFC377");

    // Five pixels above the viewport's lower edge, far below the three rows.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(20, Viewport()->height() - 5));
    EXPECT_EQ(List().SelectedRow(), -1);
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : Idle");
}

// The editor group's caption is one line of the window: a caption's line breaks, from an
// edit's paste or a list's line separator, would draw its second line over the editor.
TEST_F(MainWindowTest, TheEditorGroupShowsAMultiLineCaptionOnOneLine) {
    ShowActive();
    struct Case {
        const char* caption;
        QString shown;
    };
    // Each break character becomes one blank by itself, so the pair \r\n gives two, and a lone \n
    // or \r gives one. The separators U+2028 and U+2029 take three bytes each in UTF-8 but are one
    // character and give one blank.
    const Case cases[] = {
        {"pasted\r\nlines\nand\rmore", "pasted  lines and more"},
        {"menu\xE2\x80\xA8start", "menu start"},  // U+2028, a line separator
        {"para\xE2\x80\xA9graph", "para graph"},  // U+2029, a paragraph separator
        {"tab\there", "tab here"},
        {"menu.start", "menu.start"},
    };
    for (const Case& c : cases) window->AddRow(c.caption, "text");
    Rows().Publish();
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].caption);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(row));
        EXPECT_EQ(EditorCaption().toStdString(),
                  ("[Editing Label] : " + cases[row].shown).toStdString());
        // The list's own cell must show the same single line as the group's caption.
        EXPECT_EQ(Rows().data(Rows().index(row, 0)).toString().toStdString(),
                  cases[row].shown.toStdString());
    }
}

TEST_F(MainWindowTest, ClickBesideTheColumnsIsOnEmptySpace) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    const QHeaderView& header = *List().horizontalHeader();
    // Five pixels past the last column's right edge, at the height of a row that exists, so that
    // only the horizontal position makes it empty space.
    const QPoint beside(header.sectionViewportPosition(1) + header.sectionSize(1) + 5,
                        RowPoint(1).y());
    // Guards the test itself: a point outside the viewport would not be a click beside the columns
    // at all.
    ASSERT_LT(beside.x(), Viewport()->width());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, beside);
    EXPECT_EQ(List().SelectedRow(), -1);
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : Idle");
}

TEST_F(MainWindowTest, TypedEditorTextIsReplacedByTheNextClick) {
    ShowActive();
    AddThreeRows();
    // This row's text is empty, so what is typed next is all the editor's own.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(2));
    auto& editor = Control<QPlainTextEdit>(*window, "nStrEdit");
    QTest::keyClicks(&editor, "typed");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_EQ(EditorText(), "Start a new journey\n");
}

TEST_F(MainWindowTest, AClickShowsAMillionCharacterWordWithoutHanging) {
    ShowActive();
    const std::string word(1000000, 'L');
    window->AddRow("menu.start", word);
    window->AddRow("menu.quit", "Quit to desktop, the words wrapped at their boundaries");
    Rows().Publish();
    auto& editor = Control<QPlainTextEdit>(*window, "nStrEdit");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    QCoreApplication::processEvents();  // the layout is what used to take most of a minute
    // The million letters and the line break added at the end.
    EXPECT_EQ(EditorText().size(), qsizetype{1000001});
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAnywhere);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    // The wrap mode is chosen anew for each text shown; one long word must not leave later texts
    // broken in the middle of words.
    EXPECT_EQ(editor.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(EditorWrapMode, OnlyARunLongerThanAnyLineIsWrappedAnywhere) {
    const auto repeated = [](const QString& piece, int times) {
        QString text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    // What counts is the longest run without a break, not the length of the text: 2000 times
    // "lantern " is 16000 characters in short runs, and the 12000 CJK characters may break between
    // one another. The last two cases sit on either side of the limit, where the blank that ends a
    // run counts with it: 4095 letters and a blank make 4096 and still wrap at words, 4097 do not.
    const struct {
        const char* name;
        QString text;
        QTextOption::WrapMode mode;
    } cases[] = {
        {"a short word", QString(100, u'L'), QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"many words", repeated(QStringLiteral("lantern "), 2000),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"CJK, breakable anywhere", repeated(QStringLiteral("灯笼旅程"), 3000),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"a run of 4096 with its blank", QString(4095, u'L') + u' ' + QString(10, u'x'),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"a run of 4097", QString(10, u'x') + u' ' + QString(4097, u'L'),
         QTextOption::WrapAnywhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorWrapMode(c.text), c.mode);
    }
}

TEST_F(MainWindowTest, KeyboardMovesAndOtherButtonsLeaveTheEditorAlone) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    // The selection goes from row 0 to 1, then to the last row, 2, and back up to 1. If End only
    // moved within its row, Up would finish on row 0.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Up}) QTest::keyClick(&List(), key);
    EXPECT_EQ(List().SelectedRow(), 1);
    // A right click on another row must not load that row into the editor.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(2));
    EXPECT_EQ(EditorText(), "Start a new journey\n");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : menu.start");
}

// Typing a row's first letters in the list makes it the current and selected row, as the
// keyboard's other moves do, and leaves the editor and the hash calculator as they were.
TEST_F(MainWindowTest, TypingInTheListMovesToTheRowThatStartsWithTheText) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    // Gives the calculator a text and a hash, so that keys which strayed out of the list would
    // show as a change in either.
    QTest::keyClicks(&Control<QLineEdit>(*window, "edtText"), "menu");
    const QString hash = Control<QLineEdit>(*window, "edtHash").text();
    List().setFocus(Qt::OtherFocusReason);
    // The search ignores case. Two rows start with "menu.", so only the final letter singles out
    // row 2.
    QTest::keyClicks(&List(), "MENU.Q");
    EXPECT_EQ(List().currentIndex(), Rows().index(2, 0));
    EXPECT_EQ(List().SelectedRow(), 2);
    EXPECT_EQ(EditorText(), "two\nlines\n");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : 0x39EFC377");
    EXPECT_EQ(Control<QLineEdit>(*window, "edtText").text(), "menu");
    EXPECT_EQ(Control<QLineEdit>(*window, "edtHash").text(), hash);
    // Typing in the list searches and must not open the in-place editor.
    EXPECT_EQ(CaptionEditor(), nullptr);
}

TEST_F(MainWindowTest, CopyTakesTheCurrentCellsWholeTextAsStored) {
    ShowActive();
    AddThreeRows();
    // Longer than a cell shows, with a two-byte character across the point where it cuts.
    const std::string longText = std::string(1023, 'a') + "\xC3\xA9" + "\tend";
    window->AddRow("text.long", longText);
    Rows().Publish();
    struct Case {
        int row;
        int column;
        QString copied;
    };
    // The first case copies the line break as stored although the cell shows blanks. In the long
    // text the two-byte character takes bytes 1024 and 1025, so a copy made from the cell would
    // lose it and everything after it.
    for (const Case& c :
         {Case{1, 1, QStringLiteral("two\r\nlines")}, Case{1, 0, QStringLiteral("0x39EFC377")},
          Case{3, 1, QString::fromUtf8(longText.c_str())}}) {
        // Emptied each time, so that text left from the case before cannot pass for a fresh copy.
        QGuiApplication::clipboard()->clear();
        List().setCurrentIndex(Rows().index(c.row, c.column));
        QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.copied.toStdString())
            << "row " << c.row << ", column " << c.column;
    }
}

TEST_F(MainWindowTest, ClearViewEmptiesListAndEditorButKeepsTheCaption) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    window->ClearView();
    EXPECT_EQ(Rows().StoredRows(), 0u);
    // Both counts are checked because they can differ: StoredRows includes rows not yet published,
    // rowCount does not.
    EXPECT_EQ(Rows().rowCount(), 0);
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(EditorCaption(), "[Editing Label] : menu.start");
}

TEST_F(MainWindowTest, EditingACaptionInPlaceChangesThatRowOnly) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    QTest::keyClick(&List(), Qt::Key_F2);
    // A guarded pointer, since the view deletes the editor after the edit; the later check accepts
    // an editor that is gone as well as one that is hidden.
    const QPointer<QLineEdit> editor = CaptionEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), "0x39EFC377");
    editor->selectAll();
    QTest::keyClicks(editor, "quest.title");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an edit on its next turn
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_EQ(Rows().Label(0), "menu.start");
    EXPECT_EQ(Rows().Label(1), "quest.title");
    EXPECT_EQ(Rows().Label(2), "menu.quit");
    EXPECT_EQ(Rows().Text(1), "two\r\nlines");

    // Row 0 is clicked in between because a click on a row already selected would begin another
    // edit. The click on row 1 then loads its caption anew.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(EditorCaption(), "[Editing Label] : quest.title");
}

// A caption may be longer than the 32767 characters a line edit holds by default, and an edit
// commits whenever it ends, also unchanged: the editor must not cut what it commits.
TEST_F(MainWindowTest, AnEditKeepsACaptionLongerThanALineEditHoldsByDefault) {
    const std::string caption(40000, 'L');
    // finish ends the edit in one particular way. The editor it is given may be deleted by that,
    // so the checks afterwards go to the model and look the editor up again.
    struct Case {
        const char* name;
        std::function<void(QLineEdit&)> finish;
        std::string expected;
    };
    const Case cases[] = {
        {"Enter, unchanged", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Return); }, caption},
        {"a click on another row, unchanged",
         [this](QLineEdit&) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(1)); },
         caption},
        {"typed at the end",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             QTest::keyClicks(&e, "x");
             QTest::keyClick(&e, Qt::Key_Return);
         },
         caption + "x"},
    };
    ShowActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh rows, because an edit that was committed changes the stored
        // caption.
        window->ClearView();
        window->AddRow(caption, "long caption");
        window->AddRow("menu.quit", "Quit");
        Rows().Publish();
        List().setFocus();
        List().setCurrentIndex(Rows().index(0, 0));
        QTest::keyClick(&List(), Qt::Key_F2);
        QLineEdit* editor = CaptionEditor();
        ASSERT_NE(editor, nullptr);
        c.finish(*editor);
        QCoreApplication::processEvents();  // the view commits an edit on its next turn
        EXPECT_EQ(CaptionEditor(), nullptr);
        // The sizes are compared first, so that a cut caption fails with two readable numbers; the
        // full comparison below reports only true or false.
        EXPECT_EQ(Rows().Label(0).size(), c.expected.size());
        EXPECT_TRUE(Rows().Label(0) == c.expected);  // too long to print
    }
}

TEST_F(MainWindowTest, EscapeCancelsTheCaptionEditAndASecondClickStartsOne) {
    ShowActive();
    AddThreeRows();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));  // on the selected caption
    // The view opens the editor only a moment after the second click, once it can no longer be the
    // start of a double click, so the test has to wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CaptionEditor() != nullptr; }));
    QTest::keyClicks(CaptionEditor(), "dropped");
    QTest::keyClick(CaptionEditor(), Qt::Key_Escape);
    EXPECT_EQ(CaptionEditor(), nullptr);
    // The typed word had reached the editor but not the model: Escape closes without a commit.
    EXPECT_EQ(Rows().Label(0), "menu.start");
}

TEST_F(MainWindowTest, RowsReachTheListOnlyWhenPublished) {
    ShowActive();
    window->AddRow("menu.start", "Start");
    EXPECT_EQ(Rows().StoredRows(), 1u);
    EXPECT_EQ(Rows().rowCount(), 0);
    // The stored row is not in the model yet, so this click falls on empty space and the caption
    // goes to Idle.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_EQ(EditorCaption(), "[Editing Label] : Idle");
    Rows().Publish();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(0));
    EXPECT_EQ(EditorCaption(), "[Editing Label] : menu.start");
}

TEST_F(MainWindowTest, ProgressShowsAPositionClampedToTheRange) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> maximum;  // none: the range the window starts with
        std::int32_t position;
        int shown;
    };
    // The window starts with the range 0 to 100, so 8 fits there, while a maximum of 3 holds it at
    // 3. A position of -1 becomes 0, and with a maximum of 0 the only position left is 0.
    const Case cases[] = {
        {"inside the range", 3, 2, 2},
        {"the run's 8 within the first range", std::nullopt, 8, 8},
        {"the run's 8 within a smaller range", 3, 8, 3},
        {"below the range", 5, -1, 0},
        {"an empty range", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, since a range set by the case before would otherwise stand
        // in for the starting range.
        window = std::make_unique<TMain>(tool.Path());
        if (c.maximum) window->ResetProgress(*c.maximum);
        window->SetProgress(c.position);
        EXPECT_EQ(Control<SmoothProgressBar>(*window, "pBar").value(), c.shown);
    }
}

TEST_F(MainWindowTest, OpenDialogOffersOneFilterMatchedWithoutRegardToCase) {
    // Two spellings of the extension that must be listed, and one file that the filter must hide.
    for (const char* name : {"lang.ZELT", "menu.zelt", "notes.txt"}) tool.Write(name, "x");
    ModalAnswerer answerer;
    bool inspected = false;
    answerer.onFileDialog = [&](QFileDialog& dialog) {
        if (inspected) return;  // the answerer's own turns while the listing below is awaited
        inspected = true;
        EXPECT_EQ(dialog.objectName(), "OD");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Velmora Language (*.ZELT)"});
        EXPECT_EQ(dialog.windowTitle(), "Open");
        // The directory's path comes without a final slash and the tool path has one, so it is
        // added before comparing.
        EXPECT_EQ(QDir(dialog.directory()).absolutePath() + "/",
                  QString::fromStdString(tool.Path()));
        auto* files = dialog.findChild<QListView*>("listView");
        // Reported without leaving the handler: a fatal check would return before the reject()
        // below and leave the dialog open.
        if (files == nullptr) {
            ADD_FAILURE() << "no file list in the dialog";
        } else {
            QAbstractItemModel* model = files->model();
            std::set<QString> shown;
            // Folders are listed whatever the filter says, so only notes.txt is missing from the
            // set.
            const std::set<QString> expected = {"Parsed", "Projects", "lang.ZELT", "menu.zelt"};
            // The dialog's model fills in the background, so the names are gathered afresh at each
            // poll until the whole set matches.
            const auto listed = [&] {
                shown.clear();
                for (int row = 0; row < model->rowCount(files->rootIndex()); ++row)
                    shown.insert(model->index(row, 0, files->rootIndex()).data().toString());
                return shown == expected;
            };
            EXPECT_TRUE(QTest::qWaitFor(listed)) << shown.size() << " entries listed";
        }
        dialog.reject();
    };
    EXPECT_EQ(window->ChooseFile(tool.Path()), std::nullopt);
    // Without this the test would pass with no dialog shown at all, since the checks above live
    // inside the handler.
    EXPECT_TRUE(inspected);
}

}  // namespace
