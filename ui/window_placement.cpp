#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint DesktopCentre(const QRect& desktop, const QSize& outer) {
    const int left = std::max(0, (desktop.width() - outer.width()) / 2);
    const int top = std::max(0, (desktop.height() - outer.height()) / 2);
    return desktop.topLeft() + QPoint(left, top);
}

void CentreOnDesktop(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window.move(DesktopCentre(screen->virtualGeometry(), window.frameGeometry().size()));
}
