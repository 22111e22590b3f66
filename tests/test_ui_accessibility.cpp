// The list as assistive technology meets it: a table reached from the window, whose rows,
// columns, cells and selection it reads, as rows come in.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <functional>
#include <iterator>
#include <string>

#include "row_table_view.h"
#include "run_fixtures.h"
#include "test_ui_support.h"

namespace {

// The first interface below root, depth first, that has the role.
QAccessibleInterface* FindRole(QAccessibleInterface* root, QAccessible::Role role) {
    // A null root is returned as it came, so a caller gets nullptr both when the widget has no
    // interface and when nothing below it matches. Root itself is tested before its children.
    if (root == nullptr || root->role() == role) return root;
    for (int i = 0; i < root->childCount(); ++i) {
        // A null result from one child, whether it is missing or holds no match, only moves the
        // search on to the next sibling.
        if (QAccessibleInterface* found = FindRole(root->child(i), role)) return found;
    }
    return nullptr;
}

// Gives each test its own tool directory and a shown window, with Qt's accessibility switched on
// for just as long as that window lives.
class AccessibilityTest : public testing::Test {
  protected:
    void SetUp() override {
        // Switched on before the window is made, so that its widgets are built and shown with
        // accessibility already active.
        QAccessible::setActive(true);
        window = std::make_unique<TMain>(tool.Path());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The window goes first, while accessibility is still active, and before the directory it
        // was given is destroyed with the fixture.
        window.reset();
        QAccessible::setActive(false);
    }
    RowTableView& List() const { return Control<RowTableView>(*window, "FLV"); }

    TempToolDir tool;
    std::unique_ptr<TMain> window;
};

TEST_F(AccessibilityTest, TheListIsATableReachedFromTheWindowWithItsRowsAndCells) {
    window->AddRow("menu.start", "Start a new journey");
    window->AddRow("0x39EFC377", "two\r\nlines");
    // Rows added with AddRow reach the list's model only on Publish; without this call the table
    // would still count no rows.
    List().Rows().Publish();

    QAccessibleInterface* table =
        FindRole(QAccessible::queryAccessibleInterface(window.get()), QAccessible::Table);
    ASSERT_NE(table, nullptr);
    // The search goes by role alone, so this ties the table it found to the control named FLV.
    EXPECT_EQ(table->object(), &List());
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 2);
    EXPECT_EQ(cells->columnDescription(0), "Label / Hash");
    EXPECT_EQ(cells->columnDescription(1), "String");

    QAccessibleInterface* caption = cells->cellAt(1, 0);
    QAccessibleInterface* text = cells->cellAt(1, 1);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(caption->role(), QAccessible::Cell);
    EXPECT_EQ(caption->text(QAccessible::Name), "0x39EFC377");
    // The carriage return and the line feed of the stored text each read as one blank, hence two
    // blanks between the words.
    EXPECT_EQ(text->text(QAccessible::Name), "two  lines");

    // A row published later is there too, and a click's selection is the whole row.
    window->AddRow("menu.quit", "Quit");
    List().Rows().Publish();
    // The table interface fetched before the third row came is used again, so it has to follow the
    // model as it grows instead of keeping its first count.
    EXPECT_EQ(cells->rowCount(), 3);
    EXPECT_EQ(cells->cellAt(2, 0)->text(QAccessible::Name), "menu.quit");
    const QPoint onRow(20, List().visualRect(List().Rows().index(2, 0)).center().y());
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, onRow);
    // The click lands in the first column only, yet the row must count as selected, which takes
    // both of its cells.
    EXPECT_EQ(cells->selectedRows(), QList<int>{2});
    EXPECT_TRUE(cells->isRowSelected(2));
}

// The caption editor sits outside the table's cells, so a screen reader meets it alone, at
// its focus: its name says which column it edits.
TEST_F(AccessibilityTest, TheCaptionEditorIsNamedAfterItsColumn) {
    window->AddRow("menu.start", "Start a new journey");
    List().Rows().Publish();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    List().setFocus();
    // The current cell is in the String column, but F2 must still open the editor for the caption,
    // as the name and value read below show.
    List().setCurrentIndex(List().Rows().index(0, 1));
    QTest::keyClick(&List(), Qt::Key_F2);
    QWidget* editor = List().findChild<QWidget*>("FLVCaptionEditor");
    ASSERT_NE(editor, nullptr);
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Name), "Label / Hash");
    EXPECT_EQ(edit->text(QAccessible::Value), "menu.start");
    // The focused state needs an active window, which is why the test waits for activation before
    // it opens the editor.
    EXPECT_TRUE(edit->state().focused);
}

TEST_F(AccessibilityTest, ALongTextsCellReadsAsItsFirstWholeCharacters) {
    // A cell holds the first 1024 bytes of a long text; a character that limit would split
    // is left out whole, not read as a replacement character.
    const std::string a1020(1020, 'a');
    struct Case {
        const char* name;
        std::string text;
        QString expected;
    };
    // The expected lengths follow from the 1024-byte limit. With 1020 + 3 letters, a two-byte
    // character would take bytes 1024 and 1025, so 1023 letters remain; with 1020 + 2, a
    // three-byte one would take 1023 to 1025, leaving 1022. After 1020 letters a four-byte
    // character ends exactly at 1024 and stays. In the last case é takes bytes 1022 and 1023, so
    // only the first stray byte fits, and one replacement character shows.
    const Case cases[] = {
        {"two-byte character split", a1020 + "aaa" + "ключ", QString(1023, u'a')},
        {"three-byte character split", a1020 + "aa" + "旅程", QString(1022, u'a')},
        {"four-byte character split", a1020 + "a" + "🏮", QString(1021, u'a')},
        {"four-byte character ending at the limit", a1020 + "🏮" + "tail",
         QString(1020, u'a') + QStringLiteral("🏮")},
        {"a byte that is no character stays shown as one", a1020 + "aaa\xFF" + "tail",
         QString(1023, u'a') + QChar(QChar::ReplacementCharacter)},
        {"a whole character before a stray continuation byte at the limit",
         a1020 + "aaaa" + "\x80" + "tail", QString(1024, u'a')},
        {"a whole character before stray continuation bytes", a1020 + "a" + "é" + "\x80\x80tail",
         QString(1021, u'a') + QStringLiteral("é") + QChar(QChar::ReplacementCharacter)},
    };
    // Rows keep the order they are added in and equal captions are not merged, so a case's index
    // is also its row number below.
    for (const Case& c : cases) window->AddRow("long", c.text);
    List().Rows().Publish();

    QAccessibleInterface* table =
        FindRole(QAccessible::queryAccessibleInterface(window.get()), QAccessible::Table);
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].name);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), cases[row].expected);
    }
}

TEST_F(AccessibilityTest, TheProgressBarTellsItsRangeAndPosition) {
    window->ResetProgress(200);
    window->SetProgress(50);
    QAccessibleInterface* bar =
        FindRole(QAccessible::queryAccessibleInterface(window.get()), QAccessible::ProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->object(), &Control<QWidget>(*window, "pBar"));
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 200);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    // The value is read as a share of the range: 50 of 200 is 25%.
    EXPECT_EQ(bar->text(QAccessible::Value), "25%");
}

TEST_F(AccessibilityTest, TheStatusBarReadsAsTheTextsOfItsTwoPanels) {
    window->SetStatusText(0, "Total Records: 2");
    window->SetStatusText(1, "[1/2]");
    QAccessibleInterface* bar =
        FindRole(QAccessible::queryAccessibleInterface(window.get()), QAccessible::StatusBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->object(), &Control<QWidget>(*window, "sBar"));
    // Fatal on a wrong count, because the loop below asks for exactly these two children.
    ASSERT_EQ(bar->childCount(), 2);
    const char* const texts[] = {"Total Records: 2", "[1/2]"};
    for (int panel = 0; panel < 2; ++panel) {
        SCOPED_TRACE(panel);
        QAccessibleInterface* text = bar->child(panel);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->role(), QAccessible::StaticText);
        EXPECT_EQ(text->text(QAccessible::Name), texts[panel]);
        EXPECT_EQ(text->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(text), panel);
        // rect() and childAt() both work in screen coordinates, so the centre of a panel's
        // rectangle must lead back to that same panel.
        EXPECT_EQ(bar->childAt(text->rect().center().x(), text->rect().center().y()), text);
    }
    // What the run sets later is read as it stands, also while painting is held.
    window->SetBusy(true);
    window->SetStatusText(1, "[2/2]");
    // The child is asked for again after the change, so its name has to come from the panel's
    // present text.
    EXPECT_EQ(bar->child(1)->text(QAccessible::Name), "[2/2]");
    window->SetBusy(false);
    window->SetStatusText(1, "");
    EXPECT_EQ(bar->child(1)->text(QAccessible::Name), "");
}

}  // namespace
