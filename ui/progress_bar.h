#pragma once

#include <QProgressBar>

// A progress bar that, like the designed one, draws an empty bar for the range 0 to 0 instead
// of an endless busy animation, and clamps a position to its range instead of dropping it.
class SmoothProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit SmoothProgressBar(QWidget* parent = nullptr);
    void SetClampedValue(int position);

    // Painting held between a run's frames: a position is set for every entry, and painted at
    // most once a frame, and only when the bar changed since it was last painted.
    void HoldPaint();
    void PaintHeld();  // at a frame
    void ResumePaint();

  protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;

  private:
    struct Shown {
        int minimum;
        int maximum;
        int value;
        bool operator==(const Shown&) const = default;
    };
    Shown Showing() const { return {minimum(), maximum(), value()}; }

    Shown painted_{};  // what the bar showed when painting was held
};
