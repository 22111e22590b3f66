// The list's item model over the row store, without any widget: Qt's model tester through a
// whole run's life, what each cell serves, the caption edit, and rows published once a frame.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <string>

#include "row_table_model.h"

namespace {

// Drives RowTableModel by hand through Append, Publish, setData and Clear, and reads the result
// back through the Qt model calls and the model's own StoredRows, Label and Text. Append only
// stores a row; Publish turns whatever is stored into model rows, so several tests look at the
// model between the two steps. Signal spies count the insertions and changes, and one test
// compares the messages caught while Qt's tester watches with an empty list. Each test builds its
// own model, and the caught messages are the only state that outlives a test.
constexpr int kLabel = static_cast<int>(RowTableModel::Column::Label);
constexpr int kText = static_cast<int>(RowTableModel::Column::Text);

// Collects what Qt's model tester reports instead of letting it pass unseen.
class TesterWarnings {
  public:
    TesterWarnings() {
        // The list is a function static and outlives each collector, so it is emptied here, before
        // the handler can add to it.
        collected().clear();
        // The message type and context are ignored, so any Qt message logged during the test
        // counts, not just the tester's.
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { collected() << text; });
    }
    ~TesterWarnings() { qInstallMessageHandler(previous_); }
    QStringList Messages() const { return collected(); }

  private:
    // qInstallMessageHandler takes a plain function pointer, so the lambda can capture nothing and
    // reaches the list through this static function.
    static QStringList& collected() {
        static QStringList messages;
        return messages;
    }
    QtMessageHandler previous_;
};

TEST(RowTableModelTest, PassesTheModelTesterThroughAppendPublishEditAndClear) {
    // Declared first so that the handler is in place before the tester is built and goes away only
    // after the tester and the model are destroyed.
    TesterWarnings warnings;
    RowTableModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.Append("menu.start", "Start");
    model.Publish();
    for (int i = 0; i < 300; ++i) model.Append("label" + std::to_string(i), "text");
    model.Publish();
    model.Publish();  // nothing new: no insertion
    // Row 5 holds "label4", since "menu.start" took row 0.
    EXPECT_TRUE(model.setData(model.index(5, kLabel), QStringLiteral("renamed")));
    model.Clear();
    model.Append("again", "");
    model.Publish();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(warnings.Messages(), QStringList());
}

TEST(RowTableModelTest, RowsAppearOnlyWhenPublishedInOneInsertion) {
    RowTableModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.Append("a", "1");
    model.Append("b", "2");
    EXPECT_EQ(model.StoredRows(), 2u);
    EXPECT_EQ(model.rowCount(), 0);
    // Row 0 is stored but not yet published, so it must serve no data.
    EXPECT_FALSE(model.data(model.index(0, kLabel)).isValid());
    model.Publish();
    model.Append("c", "3");
    model.Publish();
    model.Publish();
    // Three Publish calls give two signals: the last one had nothing to add. Arguments 1 and 2 of
    // rowsInserted are the first and last new row, so "a" and "b" arrive together as 0 to 1 and
    // "c" as 2 to 2.
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(inserted[1][1].toInt(), 2);
    EXPECT_EQ(inserted[1][2].toInt(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);  // a cell has no rows of its own
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
}

TEST(RowTableModelTest, CellsServeOneLineForDisplayAndTheWholeCaptionForEditing) {
    RowTableModel model;
    const std::string longText = std::string(2000, 'x') + "tail";
    model.Append("multi\r\nline\tlabel", "two\r\nlines\tand a tab");
    model.Append("0x39EFC377", longText);
    model.Append("third", "text");
    model.Publish();
    model.Append("after", "publish");  // stored, not yet a row

    // Its index has a row and column that also exist in the first model, so only the model it
    // belongs to can tell it apart.
    RowTableModel other;
    other.Append("x", "y");
    other.Publish();

    struct Case {
        const char* name;
        QModelIndex index;
        int role;
        QVariant expected;
    };
    // On display CR, LF and tab each become one space, so "multi\r\nline" shows two spaces between
    // the words. The 2004-character text comes back as its first 1024 characters.
    const Case cases[] = {
        {"caption shown on one line", model.index(0, kLabel), Qt::DisplayRole,
         QStringLiteral("multi  line label")},
        {"text shown on one line", model.index(0, kText), Qt::DisplayRole,
         QStringLiteral("two  lines and a tab")},
        {"caption edited whole", model.index(0, kLabel), Qt::EditRole,
         QStringLiteral("multi\r\nline\tlabel")},
        {"text not edited", model.index(0, kText), Qt::EditRole, QVariant()},
        {"long text cut to what a cell can show", model.index(1, kText), Qt::DisplayRole,
         QString(1024, u'x')},
        {"role not served", model.index(0, kLabel), Qt::ToolTipRole, QVariant()},
        {"font not served", model.index(0, kText), Qt::FontRole, QVariant()},
        {"no such column", model.index(0, 2), Qt::DisplayRole, QVariant()},
        {"invalid index", QModelIndex(), Qt::DisplayRole, QVariant()},
        {"another model's index", other.index(0, kLabel), Qt::DisplayRole, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.data(c.index, c.role), c.expected);
    }

    // An index kept from before a new run's clearing points past the rows there are now.
    const QModelIndex kept = model.index(2, kLabel);
    // A plain QModelIndex is not updated by the model, so kept still says row 2 when no rows are
    // left.
    model.Clear();
    EXPECT_FALSE(model.data(kept).isValid());
    EXPECT_EQ(model.flags(kept), Qt::NoItemFlags);
    EXPECT_FALSE(model.setData(kept, QStringLiteral("x")));
}

TEST(RowTableModelTest, OnlyTheCaptionIsEditableAndAnEditChangesThatRowOnly) {
    RowTableModel model;
    model.Append("one", "first");
    model.Append("two", "second");
    model.Publish();
    // Left unpublished, so that the edit of row 2 below meets a row that is stored but not yet in
    // the model.
    model.Append("three", "stored");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.flags(model.index(0, kLabel)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, kText)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, kText)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    EXPECT_FALSE(model.setData(model.index(0, kText), QStringLiteral("x")));
    // The default role of setData is Qt::EditRole, which the successful edits use; the display
    // role is refused even for the caption.
    EXPECT_FALSE(model.setData(model.index(0, kLabel), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(2, kLabel), QStringLiteral("x")));
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(model.setData(model.index(1, kLabel), QStringLiteral("quest.title")));
    ASSERT_EQ(changed.count(), 1);
    // Argument 0 of dataChanged is the top left cell of the changed range.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.index(1, kLabel));
    EXPECT_EQ(model.Label(0), "one");
    EXPECT_EQ(model.Label(1), "quest.title");
    EXPECT_EQ(model.Text(1), "second");
    EXPECT_EQ(model.data(model.index(1, kLabel)).toString(), "quest.title");
}

TEST(RowTableModelTest, HeaderNamesTheTwoColumns) {
    const RowTableModel model;
    EXPECT_EQ(model.headerData(kLabel, Qt::Horizontal).toString(), "Label / Hash");
    EXPECT_EQ(model.headerData(kText, Qt::Horizontal).toString(), "String");
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(kLabel, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

}  // namespace
