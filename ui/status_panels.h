#pragma once

#include <QString>
#include <QWidget>
#include <array>

// The status bar: two sunken panels, the first of a fixed width, the last taking the rest.
class StatusPanels : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPanelCount = 2;
    static constexpr int kFirstPanelWidth = 250;

    explicit StatusPanels(QWidget* parent = nullptr);
    void SetText(int panel, const QString& text);  // repaints that panel only
    QString Text(int panel) const;
    QRect PanelRect(int panel) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<QString, kPanelCount> texts_;
};
