#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

// The top-left corner that centres a window of the given outer size on the desktop (the whole
// area of all screens): integer halves, never left of or above the desktop's origin.
QPoint DesktopCentre(const QRect& desktop, const QSize& outer);

// Where a window of the given outer size goes on the screens (the primary one first): centred
// on the desktop when all of it lies on the screens there. Screens of different sizes leave
// parts of the desktop on none (below a landscape screen beside a portrait one); a window
// reaching into them is moved the shortest way onto the screen that holds most of it, or
// the primary one, with its top-left corner on that screen when the window is larger.
QPoint PlaceOnScreens(const QList<QRect>& screens, const QSize& outer);

// Moves a window, frame included, to the middle of the desktop, on the screens.
void CentreOnDesktop(QWidget& window);

// Centres a window's outer frame on the desktop at its first showing. A window manager adds
// the frame only after the window is shown, and on a busy machine the window may get its own
// size only then too, so the window is centred again whenever its outer size changes in the
// first two seconds, looked at on its events and between them, as the window system has it;
// after that, once the frame is known, and after the first hiding, it keeps wherever it is put.
class FirstShowingCentred : public QObject {
  public:
    explicit FirstShowingCentred(QWidget& window);  // a child of window, filtering its events

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Stage { BeforeShowing, AwaitingFrame, Placed };
    QSize Outer() const;  // the outer size as the window system now has it
    void Centre();
    void CentreLater();  // once the event being handled has returned
    void Check();        // centres again on a changed outer size, or ends the placement

    QWidget& window_;
    Stage stage_ = Stage::BeforeShowing;
    QSize centredOuter_;  // the outer size the last centring used
    QElapsedTimer shown_;
    bool centrePending_ = false;
    QTimer poll_;  // the frame's arrival sends the window no event
};
