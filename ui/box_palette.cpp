/*
 * Changes only the disabled colours of a box's palette, so its enabled look stays.
 */
#include "box_palette.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace {

QColor Halfway(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

}  // namespace

void KeepReadableWhenDisabled(QWidget& box) {
    QPalette palette = box.palette();
    const QColor face = palette.color(QPalette::Disabled, QPalette::Window);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    // Black text on a face of 240 gives (0 + 240) / 2 = 120 in each channel.
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     Halfway(palette.color(QPalette::Active, QPalette::Text), face));
    box.setPalette(palette);
}
