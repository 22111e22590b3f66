#include "status_panels.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    // The desktop's own status-bar font, not the window's.
    setFont(QApplication::font("QStatusBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void StatusPanels::SetText(int panel, std::string_view utf8) {
    if (panel < 0 || panel >= kPanelCount || texts_[panel] == utf8) return;
    texts_[panel] = utf8;
    if (held_)
        changed_[panel] = true;
    else
        update(PanelRect(panel));
}

void StatusPanels::PaintHeld() {
    for (int panel = 0; panel < kPanelCount; ++panel) {
        if (!changed_[panel]) continue;
        changed_[panel] = false;
        update(PanelRect(panel));
    }
}

void StatusPanels::ResumePaint() {
    PaintHeld();
    held_ = false;
}

QString StatusPanels::Text(int panel) const {
    if (panel < 0 || panel >= kPanelCount) return {};
    const std::string& text = texts_[panel];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect StatusPanels::PanelRect(int panel) const {
    if (panel == 0) return {0, 0, kFirstPanelWidth, height()};
    return {kFirstPanelWidth, 0, width() - kFirstPanelWidth, height()};
}

void StatusPanels::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    for (int panel = 0; panel < kPanelCount; ++panel) {
        const QRect box = PanelRect(panel).adjusted(0, 2, -2, 0);
        if (!box.intersects(event->rect())) continue;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = box;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(box.adjusted(3, 0, -3, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text(panel));
    }
}
