#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner that centres a window of the given outer size on the desktop (the whole
// area of all screens): integer halves, never left of or above the desktop's origin.
QPoint DesktopCentre(const QRect& desktop, const QSize& outer);

// Moves a window, frame included, to the middle of the desktop.
void CentreOnDesktop(QWidget& window);

// Centres a window's outer frame on the desktop at its first showing. A window manager adds
// the frame only after the window is shown, so the window is centred again once the frame's
// size is known; after that, and after the first hiding, it keeps wherever it is put.
class FirstShowingCentred : public QObject {
  public:
    explicit FirstShowingCentred(QWidget& window);  // a child of window, filtering its events

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Stage { BeforeShowing, AwaitingFrame, Placed };
    void Centre();

    QWidget& window_;
    Stage stage_ = Stage::BeforeShowing;
    QSize centredOuter_;  // the outer size the last centring used
};
