#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner that centres a window of the given outer size on the desktop (the whole
// area of all screens): integer halves, never left of or above the desktop's origin.
QPoint DesktopCentre(const QRect& desktop, const QSize& outer);

// Moves a window, frame included, to the middle of the desktop.
void CentreOnDesktop(QWidget& window);
