#include "progress_bar.h"

#include <QStyleOptionProgressBar>
#include <algorithm>

SmoothProgressBar::SmoothProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SmoothProgressBar::SetClampedValue(int position) {
    setValue(std::clamp(position, minimum(), maximum()));
}

void SmoothProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
    QProgressBar::initStyleOption(option);
    if (option->minimum == 0 && option->maximum == 0) {
        option->maximum = 1;
        option->progress = 0;
    }
}
