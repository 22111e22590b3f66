#pragma once

#include <QTableView>

#include "row_table_model.h"

// The list in details view, showing a RowTableModel of its own: two columns of fixed widths
// under a header, grid lines, whole-row single selection, rows in the order added, and the
// caption edited in place on a click on the selected caption or on F2.
class RowTableView : public QTableView {
    Q_OBJECT
  public:
    explicit RowTableView(QWidget* parent = nullptr);

    RowTableModel& Rows() const { return *rows_; }
    int SelectedRow() const;  // -1: none

    using QTableView::edit;
    void doItemsLayout() override;
    void reset() override;

  signals:
    void rowsAreaClicked();  // a left click in the rows area, on a row or on empty space

  protected:
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FitRowHeight();
    // Where the first rows end in the viewport: rows all have one height, so this is plain
    // arithmetic, where asking the header has it sum up every row's height again.
    qint64 RowsBottom(int rows) const;

    RowTableModel* rows_;
    bool pressedLeft_ = false;
    // What the pending layout has to redraw: only the scroll bar, when nothing but rows
    // below a full viewport came in since the last layout.
    enum class Pending { Nothing, ScrollBar, Everything };
    Pending pending_ = Pending::Nothing;
};
