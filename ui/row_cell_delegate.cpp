#include "row_cell_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <limits>
#include <utility>

namespace {

// The cells the own text path draws: one line of text alone, left to right, elided at the
// right. Anything else goes to the style as it is.
bool PlainCell(const QStyleOptionViewItem& cell) {
    constexpr QStyleOptionViewItem::ViewItemFeatures kOther =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
        QStyleOptionViewItem::HasDecoration;
    if (!(cell.features & QStyleOptionViewItem::HasDisplay) || (cell.features & kOther))
        return false;
    if ((cell.state & QStyle::State_Editing) || cell.direction != Qt::LeftToRight ||
        cell.textElideMode != Qt::ElideRight ||
        cell.displayAlignment != (Qt::AlignLeft | Qt::AlignVCenter))
        return false;
    // Line breaks would make lines, and U+009C separates the variants of an elided text.
    for (const QChar c : cell.text) {
        if (c == QChar::LineSeparator || c == u'\n' || c == QChar(0x9C)) return false;
    }
    return true;
}

std::unique_ptr<QTextLayout> LayOut(const QString& text, const QFont& font, int width) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter));
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

}  // namespace

void RowCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!PlainCell(cell)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The style draws the cell without its text (the rectangles it works out come out the
    // same), and the text follows where and as the style would draw it.
    const QString text = std::exchange(cell.text, QString());
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (text.isEmpty()) return;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                          .adjusted(margin, 0, -margin, 0);
    const LaidText& laid = Laid(index, text, cell.font, box.width());
    const int top =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment, laid.size, box).top();

    QPalette::ColorGroup group =
        (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(
        group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    laid.layout->draw(painter, QPointF(box.x(), top));
    painter->restore();
}

const RowCellDelegate::LaidText& RowCellDelegate::Laid(const QModelIndex& index,
                                                       const QString& text, const QFont& font,
                                                       int width) const {
    const quint64 key =
        (quint64{static_cast<quint32>(index.row())} << 8) | static_cast<quint8>(index.column());
    if (const LaidText* laid = laid_.object(key);
        laid != nullptr && laid->width == width && laid->text == text && laid->font == font)
        return *laid;
    auto laid = std::make_unique<LaidText>();
    laid->text = text;
    laid->font = font;
    laid->width = width;
    laid->layout = LayOut(text, font, width);
    laid->size = laid->layout->boundingRect().size().toSize();
    if (laid->layout->lineCount() > 0 && laid->layout->lineAt(0).naturalTextWidth() > width)
        laid->layout =
            LayOut(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font, width);
    const LaidText& kept = *laid;
    laid_.insert(key, laid.release());
    return kept;
}

QWidget* RowCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor == nullptr) return nullptr;
    editor->setObjectName(QStringLiteral("FLVCaptionEditor"));
    // The editor is no cell of the table, so a screen reader meets it alone: its name says
    // what it edits.
    editor->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    // A line edit holds 32767 characters unless told otherwise, and every edit commits what it
    // holds, also one left unchanged: a longer caption would lose its tail to a mere F2.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void RowCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}
