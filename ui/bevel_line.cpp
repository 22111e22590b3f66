/*
 * Paints a dark line above a light one in the widget's last two pixel rows.
 */
#include "bevel_line.h"

#include <QPainter>

BevelLine::BevelLine(QWidget* parent) : QWidget(parent) {}

void BevelLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At height 10 these are rows 8 and 9.
    const int bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, bottom - 1, width() - 1, bottom - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, bottom, width() - 1, bottom);
}
