#include "progress_bar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>

SmoothProgressBar::SmoothProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SmoothProgressBar::SetClampedValue(int position) {
    setValue(std::clamp(position, minimum(), maximum()));
}

void SmoothProgressBar::HoldPaint() {
    if (!updatesEnabled()) return;  // held since a frame that had nothing to paint
    painted_ = Showing();
    setUpdatesEnabled(false);
}

void SmoothProgressBar::PaintHeld() {
    if (!updatesEnabled() && Showing() != painted_) setUpdatesEnabled(true);
}

void SmoothProgressBar::ResumePaint() {
    setUpdatesEnabled(true);
}

void SmoothProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    // What the base fills in, less the text: the bar shows none, and every new position asks
    // for the option to learn whether it must repaint, where formatting the text (a locale
    // lookup and replacements) would cost more than the rest of a run's entry.
    if (updatesEnabled()) {
        option->initFrom(this);
    } else {
        option->rect = rect();
        option->direction = layoutDirection();
    }
    if (orientation() == Qt::Horizontal) option->state |= QStyle::State_Horizontal;
    option->minimum = minimum();
    option->maximum = maximum();
    option->progress = value();
    option->textAlignment = alignment();
    option->textVisible = false;
    option->invertedAppearance = invertedAppearance();
    option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
    if (option->minimum == 0 && option->maximum == 0) {
        option->maximum = 1;
        option->progress = 0;
    }
}
