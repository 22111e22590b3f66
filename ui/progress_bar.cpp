/*
 * Keeps a range and a position and has the style draw them as a horizontal bar. The setters force
 * their input into range, return early when nothing moved, and otherwise go through Changed, which
 * shows the change at once or, while painting is held, just notes it. PaintHeld turns the noted
 * changes into one repaint; ResumePaint does the same and ends the holding.
 */
#include "progress_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

namespace {

// What assistive technology reads of the bar: a progress bar with its range and position.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit ProgressBarAccessible(SmoothProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    // The cast moves the pointer to the second base; handing out plain this as void* would point
    // callers at the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Value) return QAccessibleWidget::text(kind);
        // 64 bits, since the span or the product with 100 can exceed an int. From 0 to 200, a
        // value of 50 gives 50 * 100 / 200 = 25%; an empty range gives no text instead of a
        // division by zero.
        const qint64 span = qint64{Bar().maximum()} - Bar().minimum();
        if (span <= 0) return {};
        return QString::number((qint64{Bar().value()} - Bar().minimum()) * 100 / span) + u'%';
    }
    QVariant currentValue() const override { return Bar().value(); }
    void setCurrentValue(const QVariant&) override {}  // the run alone moves the bar
    QVariant maximumValue() const override { return Bar().maximum(); }
    QVariant minimumValue() const override { return Bar().minimum(); }
    QVariant minimumStepSize() const override { return 1; }

  private:
    const SmoothProgressBar& Bar() const { return *static_cast<SmoothProgressBar*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<SmoothProgressBar*>(object)) return new ProgressBarAccessible(bar);
    return nullptr;
}

}  // namespace

SmoothProgressBar::SmoothProgressBar(QWidget* parent) : QWidget(parent) {
    // A static is initialized once, so the first bar installs the factory and later ones skip it.
    static const bool accessible = (QAccessible::installFactory(&MakeAccessible), true);
    (void)accessible;
}

void SmoothProgressBar::setMinimum(int minimum) {
    // With 0 to 100, a minimum of 150 drags the maximum and the value up to 150.
    setRange(minimum, std::max(minimum, maximum_));
}

void SmoothProgressBar::setMaximum(int maximum) {
    setRange(std::min(minimum_, maximum), maximum);
}

void SmoothProgressBar::setRange(int minimum, int maximum) {
    maximum = std::max(minimum, maximum);
    const int value = std::clamp(value_, minimum, maximum);
    if (minimum == minimum_ && maximum == maximum_ && value == value_) return;
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = value;
    Changed();
}

void SmoothProgressBar::setValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    if (value == value_) return;
    value_ = value;
    Changed();
}

void SmoothProgressBar::Changed() {
    if (held_)
        changed_ = true;
    else
        Show();
}

void SmoothProgressBar::PaintHeld() {
    if (!changed_) return;
    changed_ = false;
    Show();
}

void SmoothProgressBar::ResumePaint() {
    PaintHeld();
    held_ = false;
}

void SmoothProgressBar::Show() {
    update();
    // Skips building the event when no assistive technology is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
}

void SmoothProgressBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    option.minimum = minimum_;
    option.maximum = maximum_;
    option.progress = value_;
    option.textVisible = false;
    option.textAlignment = Qt::AlignLeft;
    if (minimum_ == maximum_) {  // the style would take it for a busy bar and animate it
        // A range of 5 to 5 is drawn as 5 to 6 at 5, so empty.
        option.maximum = minimum_ + 1;
        option.progress = minimum_;
    }
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
