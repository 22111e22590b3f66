#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// How long after the first showing the window manager and the layout may still change the
// outer size.
constexpr qint64 kFrameSettlingMs = 2000;

}  // namespace

QPoint DesktopCentre(const QRect& desktop, const QSize& outer) {
    const int left = std::max(0, (desktop.width() - outer.width()) / 2);
    const int top = std::max(0, (desktop.height() - outer.height()) / 2);
    return desktop.topLeft() + QPoint(left, top);
}

QPoint PlaceOnScreens(const QList<QRect>& screens, const QSize& outer) {
    if (screens.isEmpty()) return {};
    QRect desktop;
    QRegion shown;
    for (const QRect& screen : screens) {
        desktop |= screen;
        shown += screen;
    }
    const QRect centred(DesktopCentre(desktop, outer), outer);
    if ((QRegion(centred) - shown).isEmpty()) return centred.topLeft();
    const QRect* target = &screens.first();
    qint64 mostArea = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen & centred;
        const qint64 area = qint64{common.width()} * common.height();
        if (area > mostArea) {
            mostArea = area;
            target = &screen;
        }
    }
    const auto onTarget = [](int at, int size, int start, int length) {
        return size >= length ? start : std::clamp(at, start, start + length - size);
    };
    return {onTarget(centred.x(), outer.width(), target->x(), target->width()),
            onTarget(centred.y(), outer.height(), target->y(), target->height())};
}

void CentreOnDesktop(QWidget& window) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return;
    QList<QRect> screens{primary->geometry()};
    for (const QScreen* screen : primary->virtualSiblings())
        if (screen != primary) screens.append(screen->geometry());
    window.move(PlaceOnScreens(screens, window.frameGeometry().size()));
}

FirstShowingCentred::FirstShowingCentred(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

void FirstShowingCentred::Centre() {
    centredOuter_ = window_.frameGeometry().size();
    CentreOnDesktop(window_);
}

void FirstShowingCentred::CentreLater() {
    if (centrePending_) return;
    centrePending_ = true;
    QTimer::singleShot(0, this, [this] {
        centrePending_ = false;
        if (stage_ == Stage::AwaitingFrame && window_.frameGeometry().size() != centredOuter_)
            Centre();
    });
}

bool FirstShowingCentred::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || stage_ == Stage::Placed) return false;
    switch (event->type()) {
        case QEvent::Show:
            if (stage_ == Stage::BeforeShowing) {
                stage_ = Stage::AwaitingFrame;
                shown_.start();
                Centre();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // The frame is known by the first painting after the window manager framed the
            // window, usually without any move: centre the whole outer size then.
            // Not moved from within the event: a move that takes the window to a screen of
            // another scale factor would repaint it while the toolkit is still changing its
            // geometry for the last move, which crashes.
            if (stage_ != Stage::AwaitingFrame) break;
            if (window_.frameGeometry().size() != centredOuter_) CentreLater();
            // A frame larger than the client is the window manager's; once the sizes have
            // settled and the last centring is done, the window is the user's to move.
            if (!centrePending_ && centredOuter_ != window_.size() &&
                shown_.elapsed() > kFrameSettlingMs)
                stage_ = Stage::Placed;
            break;
        case QEvent::Hide:
            if (stage_ == Stage::AwaitingFrame) stage_ = Stage::Placed;
            break;
        default:
            break;
    }
    return false;
}
