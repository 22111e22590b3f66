#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

#include "row_store.h"

class QHeaderView;
class QLineEdit;
class QStandardItemModel;

// The list in details view over a RowStore: two columns, grid lines, whole-row single
// selection and in-place editing of a row's caption. It paints only the visible rows, and rows
// appended to the store reach the view only when PublishRows says so, so that a run can append
// at any pace while the view catches up once a frame.
class RowListView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit RowListView(QWidget* parent = nullptr);

    RowStore& Rows() { return rows_; }
    const RowStore& Rows() const { return rows_; }
    void ClearRows();    // the store emptied and the view reset at once
    void PublishRows();  // shows the rows appended since the last call
    int PublishedRows() const { return published_; }

    int SelectedRow() const { return selected_; }  // -1: none
    void SelectRow(int row);                       // also scrolls it into view
    int RowHeight() const { return rowHeight_; }
    int RowAt(int viewportY) const;  // the row under a viewport y, or -1 below the rows
    QRect RowRect(int row) const;    // in viewport coordinates
    QHeaderView* Header() const { return header_; }
    QLineEdit* CaptionEditor() const { return editor_; }
    int EditedRow() const { return editedRow_; }  // -1: no caption editor open
    void EditCaption(int row);

  signals:
    void clicked();  // a left click in the rows area, on a row or below them

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int TopRow() const;
    int VisibleRows() const;  // rows that fit wholly
    void UpdateScrollBars();
    void LayoutHeader();
    void CommitEdit();
    void CancelEdit();
    QRect CaptionRect(int row) const;

    RowStore rows_;
    QHeaderView* header_;
    QStandardItemModel* headerModel_;
    QLineEdit* editor_;
    QTimer editDelay_;
    int published_ = 0;
    int selected_ = -1;
    int editedRow_ = -1;
    int rowHeight_ = 17;
    bool pressedLeft_ = false;
    bool pressOnSelected_ = false;
};
