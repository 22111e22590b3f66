#pragma once

#include <QLabel>

// A label that reports the pointer entering and leaving it and a left click, each with itself
// as the sender, so that shared handlers act on the label that raised the event.
class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    explicit LinkLabel(QWidget* parent = nullptr);

  signals:
    void mouseEntered(QLabel* sender);
    void mouseLeft(QLabel* sender);
    void clicked(QLabel* sender);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
