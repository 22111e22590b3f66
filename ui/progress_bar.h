#pragma once

#include <QProgressBar>

// A progress bar that, like the designed one, draws an empty bar for the range 0 to 0 instead
// of an endless busy animation, and clamps a position to its range instead of dropping it.
class SmoothProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit SmoothProgressBar(QWidget* parent = nullptr);
    void SetClampedValue(int position);

  protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;
};
