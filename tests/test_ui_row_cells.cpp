// The list's cells as its own delegate draws them, pixel for pixel against the stock delegate,
// over texts that lay out differently (scripts, emoji, marks, elision) and the states a row is
// painted in.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>
#include <string>

#include "row_table_view.h"
#include "run_fixtures.h"
#include "test_ui_support.h"

namespace {

// The stock delegate, but for the list's one change that shows: no cell of the selected row
// framed as the current one.
class StockCells : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

struct Row {
    const char* label;
    const char* text;
};

const Row kRows[] = {
    {"menu.start", "Start a new journey"},
    {"dialog.innkeeper", "Добро пожаловать в трактир «Серебряный ключ»."},
    {"quest.lantern.goal", "找到北塔里的灯笼。"},
    {"quest.lantern.done", "Lantern found! 🏮✨ 👩‍👩‍👧 and more 🏮🏮🏮"},
    {"legend.title", "Ο θρύλος της Βελμόρας, cafe\xCC\x81 and e\xCC\x81\xCC\x81"},
    {"dialog.bazaar", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 mixed"},
    {"item.note.blank", ""},
    {"0x39EFC377", "   "},
    {"a.caption.long.enough.to.be.cut.at.the.right.edge.of.its.column.for.sure",
     "A text that runs far past the right edge of its column, so that the style elides it "
     "with an ellipsis, and then some more words to be sure: 🏮 灯笼 ключ Schön crème north"},
    {"one.word",
     "Unbrokenwordthatrunspasttherightedgeofthecolumnwithoutanyspaceinsideitatall"
     "andgoesonandon"},
};

QImage Shot(QWidget& viewport) {
    return viewport.grab().toImage();
}

// Where two shots first differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

TEST(RowCells, LookAsTheStockDelegateDrawsThem) {
    TempToolDir tool;
    TMain window(tool.Path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Row& row : kRows) window.AddRow(row.label, row.text);
    RowTableView& list = Control<RowTableView>(window, "FLV");
    list.Rows().Publish();
    QWidget other;

    struct State {
        const char* name;
        std::function<void()> set;
    };
    const State states[] = {
        {"nothing selected", [&] { list.clearSelection(); }},
        {"a row selected", [&] { list.selectRow(3); }},
        {"another window active",
         [&] {
             other.show();
             other.activateWindow();
             (void)QTest::qWaitForWindowActive(&other);
         }},
        {"disabled", [&] { list.setEnabled(false); }},
        {"narrow columns",
         [&] {
             list.setEnabled(true);
             list.horizontalHeader()->resizeSection(0, 40);
             list.horizontalHeader()->resizeSection(1, 97);
         }},
    };
    QAbstractItemDelegate* own = list.itemDelegate();
    StockCells stock;
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        state.set();
        const QImage drawn = Shot(*list.viewport());
        // Twice: the second paint is drawn from what the first laid out.
        const QImage again = Shot(*list.viewport());
        list.setItemDelegate(&stock);
        const QImage expected = Shot(*list.viewport());
        list.setItemDelegate(own);
        EXPECT_TRUE(drawn == expected) << FirstDifference(drawn, expected);
        EXPECT_TRUE(again == expected) << FirstDifference(again, expected);
    }
}

}  // namespace
