#include "error_display.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>
#include <QStyle>
#include <new>
#include <string>

#include "zelt_error.h"

namespace {

// The width a window needs for its caption to show whole in a window manager's title bar.
int CaptionWidth(const QWidget& window) {
    // Window managers draw the caption in a bold face of about the window's size, beside the
    // window's icon and up to three buttons of the title bar's height.
    QFont font = window.font();
    font.setBold(true);
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 5 * titleBar;
}

}  // namespace

void ShowDefaultError(std::string_view message) {
    const std::string shown = WithFullStop(message);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("errorBox"));
    // Messages name the user's paths, which may hold what looks like markup ("<b>", "&lt;"):
    // shown as it is, never taken for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A short message would make the box narrower than its caption, which then gets cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    box.exec();
}

void ShowDefaultError(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        ShowDefaultError(std::string_view("Out of memory"));
    else
        ShowDefaultError(std::string_view(error.what()));
}
