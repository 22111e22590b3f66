/*
 * Shows a two-column list of rows on a scroll area, painting the visible rows itself under a real
 * header widget. Rows held in rows_ count for painting, selection and scrolling once PublishRows
 * has raised published_ to include them. The vertical scroll bar counts rows and the horizontal
 * one pixels, and the geometry helpers derive their rectangles from both. One line edit, a child
 * of the viewport, is moved over a caption to edit it; editedRow_ names its row, or is -1 while no
 * edit is open. Scrolling, resizing a column or pressing the left button in the list commits an
 * open edit, while Escape and ClearRows drop it.
 */
#include "row_list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>

namespace {

constexpr int kCaptionWidth = 310;
constexpr int kStringWidth = 450;
constexpr int kCellPadding = 2;
// No cell is wider than this many bytes of text can fill, so longer texts are cut first.
constexpr std::size_t kMostBytesShown = 1024;

// Makes one drawable line of raw bytes. Control characters are replaced one for one before
// measuring, so that the elided width fits what is drawn: "a\r\nb" becomes a, two spaces and b.
QString CellText(std::string_view bytes, const QFontMetrics& metrics, int width) {
    const std::size_t shown = std::min(bytes.size(), kMostBytesShown);
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(shown));
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

RowListView::RowListView(QWidget* parent)
    : QAbstractScrollArea(parent),
      header_(new QHeaderView(Qt::Horizontal, this)),
      headerModel_(new QStandardItemModel(0, 2, this)),
      editor_(new QLineEdit(viewport())) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole exposed area itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    headerModel_->setHorizontalHeaderLabels(
        {QStringLiteral("Label / Hash"), QStringLiteral("String")});
    header_->setObjectName(QStringLiteral("FLVHeader"));
    header_->setModel(headerModel_);
    header_->setSectionsClickable(false);
    header_->setSectionsMovable(false);
    header_->setHighlightSections(false);
    header_->setSortIndicatorShown(false);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setFocusPolicy(Qt::NoFocus);
    header_->resizeSection(0, kCaptionWidth);
    header_->resizeSection(1, kStringWidth);
    // Connected after the two initial resizes, so the handler does not run before rowHeight_ is
    // set, by which UpdateScrollBars divides. An open edit is committed because the editor would
    // no longer match its column.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        CommitEdit();
        UpdateScrollBars();
        viewport()->update();
    });

    editor_->setObjectName(QStringLiteral("FLVCaptionEditor"));
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::editingFinished, this, &RowListView::CommitEdit);

    // A click on the selected row's caption starts editing once it is plainly no double click.
    editDelay_.setSingleShot(true);
    editDelay_.setInterval(QApplication::doubleClickInterval());
    connect(&editDelay_, &QTimer::timeout, this, [this] { EditCaption(selected_); });

    // Four pixels more than the font's height, the last one taken by the grid line: a font 16 high
    // gives rows of 20.
    rowHeight_ = fontMetrics().height() + 4;
    LayoutHeader();
    UpdateScrollBars();
}

// The edit is dropped before the rows go, since a later commit would write to a row that no longer
// exists. published_ falls to 0 before UpdateScrollBars, which computes the range from it.
void RowListView::ClearRows() {
    CancelEdit();
    editDelay_.stop();
    rows_.Clear();
    published_ = 0;
    selected_ = -1;
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

void RowListView::PublishRows() {
    const int count = static_cast<int>(rows_.Count());
    if (count == published_) return;
    const int before = published_;
    published_ = count;
    UpdateScrollBars();
    const int top = TopRow();
    // One row more than fits whole, for the one cut off at the lower edge. With rows of 20 in a
    // viewport 210 high and top 0, bottom is 11: growing from 4 rows repaints from y = 80 down,
    // while growing from 50 changes just the scroll range.
    const int bottom = top + VisibleRows() + 1;
    if (before < bottom && published_ > top) {
        const int y = (std::max(before, top) - top) * rowHeight_;
        viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
    }
}

void RowListView::SelectRow(int row) {
    // A row outside the published ones clears the selection.
    if (row < -1 || row >= published_) row = -1;
    if (row != selected_) {
        if (selected_ >= 0) viewport()->update(RowRect(selected_));
        selected_ = row;
        if (row >= 0) viewport()->update(RowRect(row));
    }
    if (row < 0) return;
    const int top = TopRow();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + VisibleRows())
        verticalScrollBar()->setValue(row - VisibleRows() + 1);
}

int RowListView::RowAt(int viewportY) const {
    // Division rounds toward zero, so without this check a y of -5 would hit the top row.
    if (viewportY < 0) return -1;
    const int row = TopRow() + viewportY / rowHeight_;
    return row < published_ ? row : -1;
}

QRect RowListView::RowRect(int row) const {
    return {-header_->offset(), (row - TopRow()) * rowHeight_, header_->length(), rowHeight_};
}

QRect RowListView::CaptionRect(int row) const {
    return {header_->sectionViewportPosition(0), (row - TopRow()) * rowHeight_,
            header_->sectionSize(0), rowHeight_};
}

int RowListView::TopRow() const {
    return verticalScrollBar()->value();
}

int RowListView::VisibleRows() const {
    // Counts whole rows. At least 1, so that paging still moves in a viewport lower than a row.
    return std::max(1, viewport()->height() / rowHeight_);
}

void RowListView::UpdateScrollBars() {
    const int visible = VisibleRows();
    // 100 rows with 10 visible give 0 to 90, so the last page ends at the last row.
    verticalScrollBar()->setRange(0, std::max(0, published_ - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(20);
}

void RowListView::LayoutHeader() {
    const int height = header_->sizeHint().height();
    // The margin frees a strip above the viewport for the header. It is set before the geometry is
    // read, as it moves the viewport down.
    setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void RowListView::EditCaption(int row) {
    if (row < 0 || row >= published_ || !isEnabled()) return;
    // Must come before editedRow_ is set and the editor is placed: selecting may scroll, which
    // commits an open edit and changes where CaptionRect lies.
    SelectRow(row);
    const std::string_view label = rows_.Label(static_cast<std::size_t>(row));
    editedRow_ = row;
    editor_->setFont(font());
    editor_->setText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    editor_->setGeometry(CaptionRect(row));
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->selectAll();
}

void RowListView::CommitEdit() {
    if (editedRow_ < 0) return;
    const int row = editedRow_;
    editedRow_ = -1;  // first, as hiding the editor finishes its editing once more
    const QByteArray caption = editor_->text().toUtf8();
    rows_.SetLabel(static_cast<std::size_t>(row),
                   {caption.constData(), static_cast<std::size_t>(caption.size())});
    // Read before hiding, which takes the focus away. The list takes it back only if the editor
    // had it, so a focus already moved elsewhere stays there.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update(RowRect(row));
}

void RowListView::CancelEdit() {
    if (editedRow_ < 0) return;
    // Cleared before hiding: the editingFinished that hiding can raise then finds no row in
    // CommitEdit, and the typed text is discarded.
    editedRow_ = -1;
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

bool RowListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelEdit();
        // Consumes the key, so the line edit does not see it.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RowListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette& colours = palette();
    painter.fillRect(area, colours.color(QPalette::Base));

    const int top = TopRow();
    // Limits the work to exposed rows. With rows of 20, an area from y = 45 to 99 covers top + 2
    // to top + 4; with nothing published, last is -1 and the loop does not run.
    const int first = top + std::max(0, area.top()) / rowHeight_;
    const int last = std::min(published_ - 1, top + area.bottom() / rowHeight_);
    const int captionX = header_->sectionViewportPosition(0);
    const int captionWidth = header_->sectionSize(0);
    const int stringX = header_->sectionViewportPosition(1);
    const int stringWidth = header_->sectionSize(1);
    const QFontMetrics metrics = fontMetrics();
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                       : hasFocus() ? QPalette::Active
                                                    : QPalette::Inactive;
    for (int row = first; row <= last; ++row) {
        const int y = (row - top) * rowHeight_;
        const bool selected = row == selected_;
        if (selected)
            painter.fillRect(RowRect(row).adjusted(0, 0, 0, -1),
                             colours.color(group, QPalette::Highlight));
        painter.setPen(colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const auto index = static_cast<std::size_t>(row);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        const QRect caption(captionX + kCellPadding, y, captionWidth - 2 * kCellPadding,
                            rowHeight_ - 1);
        painter.drawText(caption, flags, CellText(rows_.Label(index), metrics, caption.width()));
        const QRect text(stringX + kCellPadding, y, stringWidth - 2 * kCellPadding, rowHeight_ - 1);
        painter.drawText(text, flags, CellText(rows_.Text(index), metrics, text.width()));
    }

    // Grid lines cover the whole area, below the rows too, as the designed list draws them.
    painter.setPen(colours.color(QPalette::Window).darker(108));
    // Starts at the last pixel of the row holding area.top(): with rows of 20 and a top of 45, (2
    // + 1) * 20 - 1 = 59. Scrolling goes by whole rows, so the lines keep their places.
    for (int y = (area.top() / rowHeight_ + 1) * rowHeight_ - 1; y <= area.bottom();
         y += rowHeight_)
        painter.drawLine(area.left(), y, area.right(), y);
    for (const int x : {captionX + captionWidth - 1, stringX + stringWidth - 1}) {
        if (x >= area.left() && x <= area.right())
            painter.drawLine(x, area.top(), x, area.bottom());
    }
}

void RowListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    CommitEdit();
    editDelay_.stop();
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const int row = RowAt(at.y());
    // Worked out before SelectRow, which changes selected_ and may scroll. Otherwise the click
    // that first selects a row would already count as one on the selected row and start an edit.
    pressOnSelected_ = row >= 0 && row == selected_ && CaptionRect(row).contains(at);
    SelectRow(row);
    pressedLeft_ = true;
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedLeft_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    pressedLeft_ = false;
    if (pressOnSelected_) editDelay_.start();
    // Also sent after a press below the last row, when nothing is selected.
    emit clicked();
}

void RowListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has already done its work; the second starts no editing.
    editDelay_.stop();
    // The release that follows the second press then neither starts the delay nor emits clicked
    // again.
    pressedLeft_ = false;
    event->accept();
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    if (published_ == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int last = published_ - 1;
    // May be -1 with nothing selected; Up and Down then both land on row 0.
    const int current = selected_;
    switch (event->key()) {
        case Qt::Key_Up:
            SelectRow(std::max(0, current - 1));
            break;
        case Qt::Key_Down:
            SelectRow(std::min(last, current + 1));
            break;
        case Qt::Key_PageUp:
            SelectRow(std::max(0, current - VisibleRows()));
            break;
        case Qt::Key_PageDown:
            // Counts from row 0 when nothing is selected, so 10 visible rows lead to row 10, not
            // 9. From row 95 of 100 it stops at 99.
            SelectRow(std::min(last, std::max(0, current) + VisibleRows()));
            break;
        case Qt::Key_Home:
            SelectRow(0);
            break;
        case Qt::Key_End:
            SelectRow(last);
            break;
        case Qt::Key_F2:
            EditCaption(selected_);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void RowListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Before the scroll bars, whose ranges depend on the viewport size the header leaves.
    LayoutHeader();
    UpdateScrollBars();
}

void RowListView::scrollContentsBy(int, int) {
    // The deltas are ignored, as everything is repainted from the scroll bars' values. The editor
    // would stay put while its row moved away, so the edit ends first.
    CommitEdit();
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void RowListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Set first, because the scroll range is computed from the row height.
        rowHeight_ = fontMetrics().height() + 4;
        LayoutHeader();
        UpdateScrollBars();
        viewport()->update();
    }
}
