#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// How long after the first showing the window manager and the layout may still change the
// outer size.
constexpr qint64 kFrameSettlingMs = 2000;
// How often, and for how long after the first showing, the outer size is looked at between
// events: on a busy machine the frame may arrive after the last event the window gets.
constexpr int kFramePollMs = 100;
constexpr qint64 kFramePollingMs = 10000;

// The outer size as the window system has it now. The widget keeps the frame it knew at its
// last move or resize, and a window manager may frame the window without either. A frame
// smaller than the window is the window manager's passing state (1x1 before it sizes the
// frame), which would centre a point, not the window.
QSize OuterSize(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QSize frame =
        handle != nullptr ? handle->frameGeometry().size() : window.frameGeometry().size();
    return frame.expandedTo(window.size());
}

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
    const QPoint at = PlaceOnScreens(screens, OuterSize(window));
    window.move(at);
    // The widget places its frame by the frame it last knew, which may be none yet; the window
    // system places it by the frame there now.
    if (QWindow* handle = window.windowHandle()) handle->setFramePosition(at);
}

FirstShowingCentred::FirstShowingCentred(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    poll_.setInterval(kFramePollMs);
    connect(&poll_, &QTimer::timeout, this, &FirstShowingCentred::Check);
}

QSize FirstShowingCentred::Outer() const {
    return OuterSize(window_);
}

void FirstShowingCentred::Centre() {
    centredOuter_ = Outer();
    CentreOnDesktop(window_);
}

void FirstShowingCentred::CentreLater() {
    if (centrePending_) return;
    centrePending_ = true;
    QTimer::singleShot(0, this, [this] {
        centrePending_ = false;
        if (stage_ == Stage::AwaitingFrame && Outer() != centredOuter_) Centre();
    });
}

void FirstShowingCentred::Check() {
    if (stage_ == Stage::AwaitingFrame) {
        // Not moved from within an event: a move that takes the window to a screen of another
        // scale factor would repaint it while the toolkit is still changing its geometry for
        // the last move, which crashes.
        if (Outer() != centredOuter_) CentreLater();
        // A frame larger than the client is the window manager's; once the sizes have settled
        // and the last centring is done, the window is the user's to move.
        if (!centrePending_ && centredOuter_ != window_.size() &&
            shown_.elapsed() > kFrameSettlingMs)
            stage_ = Stage::Placed;
    }
    if (stage_ != Stage::AwaitingFrame || shown_.elapsed() > kFramePollingMs) poll_.stop();
}

bool FirstShowingCentred::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || stage_ == Stage::Placed) return false;
    switch (event->type()) {
        case QEvent::Show:
            if (stage_ == Stage::BeforeShowing) {
                stage_ = Stage::AwaitingFrame;
                shown_.start();
                Centre();
                poll_.start();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // The frame is known by the first painting after the window manager framed the
            // window, usually without any move: centre the whole outer size then.
            Check();
            break;
        case QEvent::Hide:
            if (stage_ == Stage::AwaitingFrame) stage_ = Stage::Placed;
            poll_.stop();
            break;
        default:
            break;
    }
    return false;
}
