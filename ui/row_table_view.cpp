#include "row_table_view.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "row_cell_delegate.h"

namespace {

constexpr int kCaptionWidth = 310;
constexpr int kStringWidth = 450;

}  // namespace

RowTableView::RowTableView(QWidget* parent) : QTableView(parent), rows_(new RowTableModel(this)) {
    setModel(rows_);
    setItemDelegate(new RowCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(SelectedClicked | EditKeyPressed);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);  // Tab moves on to the next control, not to the next cell
    // The scroll bars paint every pixel of theirs, and a run changes the vertical one's range
    // once a frame: declared opaque, they repaint alone, without the frame and group box below.
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);

    QHeaderView* columns = horizontalHeader();
    columns->setObjectName(QStringLiteral("FLVHeader"));
    columns->setSectionsClickable(false);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setSortIndicatorShown(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->resizeSection(static_cast<int>(RowTableModel::Column::Label), kCaptionWidth);
    columns->resizeSection(static_cast<int>(RowTableModel::Column::Text), kStringWidth);

    // Every row is one line of the list's font: a fixed height that no row measures.
    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
}

int RowTableView::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RowTableView::FitRowHeight() {
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

qint64 RowTableView::RowsBottom(int rows) const {
    return qint64{rows} * verticalHeader()->defaultSectionSize() - verticalOffset();
}

void RowTableView::rowsInserted(const QModelIndex& parent, int first, int last) {
    QTableView::rowsInserted(parent, first, last);
    // Rows appended below a full viewport change no pixel of it, yet the stock layout that
    // follows repaints every visible cell, and shaping their texts anew costs far more than a
    // run's frame (milliseconds where glyphs are colour bitmaps).
    const bool outOfSight =
        !parent.isValid() && first > 0 && RowsBottom(first) >= viewport()->height();
    pending_ =
        outOfSight && pending_ != Pending::Everything ? Pending::ScrollBar : Pending::Everything;
}

void RowTableView::reset() {
    pending_ = Pending::Everything;
    QTableView::reset();
}

void RowTableView::doItemsLayout() {
    const Pending pending = std::exchange(pending_, Pending::Nothing);
    if (pending == Pending::ScrollBar) {
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

void RowTableView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    pressedLeft_ = true;
    // A click on empty space, below the rows or beside the columns, leaves none selected.
    if (!indexAt(event->position().toPoint()).isValid()) selectionModel()->clear();
}

void RowTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressedLeft_) return;
    pressedLeft_ = false;
    emit rowsAreaClicked();
}

void RowTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The pair's first click has done its work; the second is a click of its own only where
    // the stock view takes it for a new press (elsewhere than the first).
    pressedLeft_ = false;
    QTableView::mouseDoubleClickEvent(event);
}

void RowTableView::keyPressEvent(QKeyEvent* event) {
    // The stock copy takes the cell as drawn, one line cut short; a text copied from the list
    // is pasted elsewhere, so it has to be the whole text with its line breaks and tabs.
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QGuiApplication::clipboard()->setText(rows_->WholeText(currentIndex()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex RowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // As in a list, Home and End go to the first and the last row, not to a row's two ends.
    const int rows = model()->rowCount();
    if ((action == MoveHome || action == MoveEnd) && rows > 0)
        return model()->index(action == MoveHome ? 0 : rows - 1, currentIndex().column());
    return QTableView::moveCursor(action, modifiers);
}

bool RowTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // F2 edits the current row's caption, whichever of its cells is current.
    if (trigger == EditKeyPressed && index.isValid())
        return QTableView::edit(index.siblingAtColumn(0), trigger, event);
    return QTableView::edit(index, trigger, event);
}

void RowTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The designed list draws its grid over the whole area, below the last row too, and the
    // stock view draws it only as far as the rows go.
    const qint64 rowsBottom = RowsBottom(model()->rowCount());
    const int bottom = viewport()->height();
    if (!showGrid() || rowsBottom >= bottom) return;
    const int top = static_cast<int>(std::max<qint64>(0, rowsBottom));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto colour =
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    QPainter painter(viewport());
    painter.setPen(QPen(QColor::fromRgba(colour), 1, gridStyle()));
    // As far across as the stock view's lines: to the last column's right edge.
    const int last = model()->columnCount() - 1;
    const int right = columnViewportPosition(last) + columnWidth(last) - 1;
    const int step = verticalHeader()->defaultSectionSize();
    for (int y = top + step - 1; y < bottom; y += step) painter.drawLine(0, y, right, y);
    for (int column = 0; column <= last; ++column) {
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        painter.drawLine(x, top, x, bottom);
    }
}

void RowTableView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitRowHeight();
}
