#pragma once

#include <QWidget>

// A dividing line drawn lowered along the bottom edge of its box.
class BevelLine : public QWidget {
    Q_OBJECT
  public:
    explicit BevelLine(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
