#include "window_placement.h"

#include <QEvent>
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

FirstShowingCentred::FirstShowingCentred(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

void FirstShowingCentred::Centre() {
    centredOuter_ = window_.frameGeometry().size();
    CentreOnDesktop(window_);
    // A frame wider than the client is the window manager's: nothing more will change.
    if (centredOuter_ != window_.size()) stage_ = Stage::Placed;
}

bool FirstShowingCentred::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || stage_ == Stage::Placed) return false;
    switch (event->type()) {
        case QEvent::Show:
            if (stage_ == Stage::BeforeShowing) {
                stage_ = Stage::AwaitingFrame;
                Centre();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // The frame is known by the first painting after the window manager framed the
            // window, usually without any move: centre the whole outer size then.
            if (stage_ == Stage::AwaitingFrame && window_.frameGeometry().size() != centredOuter_)
                Centre();
            break;
        case QEvent::Hide:
            if (stage_ == Stage::AwaitingFrame) stage_ = Stage::Placed;
            break;
        default:
            break;
    }
    return false;
}
