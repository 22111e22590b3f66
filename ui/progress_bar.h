#pragma once

#include <QWidget>

// The progress bar: drawn by the style as a horizontal progress bar without text. Like the
// designed one it draws an empty bar for an empty range (0 to 0) instead of an endless busy
// animation, and clamps a position to its range instead of dropping it.
//
// A run sets a position for every entry, so setting one only stores it. QProgressBar built a
// style option, an accessibility event and a signal for each, which cost a run of 1,000,000
// entries about 0.4 s; here the bar repaints and tells assistive technology at most once a
// frame while its painting is held.
class SmoothProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue)
  public:
    explicit SmoothProgressBar(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);  // a maximum below the minimum is raised to it
    void setValue(int value);                 // clamped to the range

    // Painting held between a run's frames: changes are painted at the next frame, once.
    void HoldPaint() { held_ = true; }
    void PaintHeld();  // at a frame
    void ResumePaint();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Changed();
    void Show();  // repaints and tells assistive technology

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    bool held_ = false;
    bool changed_ = false;  // while held
};
