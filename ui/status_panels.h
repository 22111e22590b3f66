#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>

// The status bar: two sunken panels, the first of a fixed width, the last taking the rest.
// Assistive technology reads it as a status bar whose two children are the panels' texts.
class StatusPanels : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPanelCount = 2;
    static constexpr int kFirstPanelWidth = 250;

    explicit StatusPanels(QWidget* parent = nullptr);
    void SetText(int panel, std::string_view utf8);  // repaints that panel only
    QString Text(int panel) const;
    QRect PanelRect(int panel) const;

    // Painting held between a run's frames: a text is set for every entry, and a panel is
    // painted at most once a frame, and only when its text changed.
    void HoldPaint() { held_ = true; }
    void PaintHeld();  // at a frame
    void ResumePaint();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Show(int panel);  // repaints the panel and tells assistive technology

    // As given: a run sets panel 1 for every entry, and the bytes are turned into a string only
    // where one is needed, when the panel is painted or read.
    std::array<std::string, kPanelCount> texts_;
    std::array<bool, kPanelCount> changed_{};  // while held
    bool held_ = false;
};
