#pragma once

#include <QCache>
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

// The list's cells as the stock delegate draws them, with three differences: the caption
// editor carries a name that finds it, no single cell of the selected row is framed as the
// current one, and a cell's text is laid out once for as long as it stays the same. Qt lays a
// cell's text out three times a paint, and where a glyph is a colour bitmap (an emoji) every
// layout decodes it again: most of a paint of the list went there.
class RowCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    // A cell's text laid out on one line of the width it is shown in, elided as the style
    // elides it, and the size of the whole text's line, by which the style places it.
    struct LaidText {
        QString text;
        QFont font;
        int width = 0;
        QSize size;
        std::unique_ptr<QTextLayout> layout;
    };

    const LaidText& Laid(const QModelIndex& index, const QString& text, const QFont& font,
                         int width) const;

    // The cells of a screenful and a half: a layout holds a few kilobytes.
    static constexpr int kCachedCells = 64;
    mutable QCache<quint64, LaidText> laid_{kCachedCells};
};
