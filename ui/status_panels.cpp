/*
 * Draws a bar of text panels and presents each to assistive technology as a child of its own,
 * though the panels are painted and not widgets. SetText stores a new text at once, then either
 * passes the panel to Show, which asks for a repaint and announces the change, or, while held_ is
 * set, only marks it for PaintHeld. Painting and the accessible objects both take texts from Text
 * and places from PanelRect.
 */
#include "status_panels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWindow>

namespace {

// One panel as assistive technology reads it: a static text, named by the panel's text.
class PanelAccessible : public QAccessibleInterface {
  public:
    PanelAccessible(StatusPanels* panels, int panel) : panels_(panels), panel_(panel) {}

    bool isValid() const override { return !panels_.isNull(); }
    // A panel has no QObject behind it, so Qt cannot find or free this interface through one;
    // StatusPanelsAccessible registers and deletes it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return panels_ ? panels_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(panels_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && panels_ ? panels_->Text(panel_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}  // the run alone sets them
    // PanelRect is in the widget's coordinates, while accessibility clients expect the screen's.
    QRect rect() const override {
        if (!panels_) return {};
        const QRect box = panels_->PanelRect(panel_);
        return {panels_->mapToGlobal(box.topLeft()), box.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !panels_ || !panels_->isVisible();
        return state;
    }

  private:
    // Turns null when the widget is destroyed, so a call that comes later finds no panel instead
    // of a dangling pointer.
    QPointer<StatusPanels> panels_;
    int panel_;
};

class StatusPanelsAccessible : public QAccessibleWidget {
  public:
    explicit StatusPanelsAccessible(StatusPanels* panels)
        : QAccessibleWidget(panels, QAccessible::StatusBar) {}
    // Frees the panel interfaces that child() registered; an id of 0 marks a panel nobody has
    // asked for yet.
    ~StatusPanelsAccessible() override {
        for (const QAccessible::Id id : ids_)
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
    // A copy would hold the same ids and delete the same interfaces a second time.
    StatusPanelsAccessible(const StatusPanelsAccessible&) = delete;
    StatusPanelsAccessible& operator=(const StatusPanelsAccessible&) = delete;

    int childCount() const override { return StatusPanels::kPanelCount; }
    // Makes a panel's interface on the first request and registers it, which hands its ownership
    // to Qt's cache. Later calls look it up by id and return the same object, as indexOfChild
    // needs for its pointer comparison. The ids are mutable because this const method fills them
    // in.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= StatusPanels::kPanelCount) return nullptr;
        QAccessible::Id& id = ids_[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new PanelAccessible(Panels(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < StatusPanels::kPanelCount; ++index) {
            const QAccessible::Id id = ids_[static_cast<std::size_t>(index)];
            if (id != 0 && QAccessible::accessibleInterface(id) == child) return index;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = Panels()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < StatusPanels::kPanelCount; ++index)
            if (Panels()->PanelRect(index).contains(at)) return child(index);
        return nullptr;
    }

  private:
    StatusPanels* Panels() const { return static_cast<StatusPanels*>(widget()); }

    mutable std::array<QAccessible::Id, StatusPanels::kPanelCount> ids_{};
};

// Returning null for other objects leaves them to Qt's remaining factories.
QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    if (auto* panels = qobject_cast<StatusPanels*>(object))
        return new StatusPanelsAccessible(panels);
    return nullptr;
}

}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    // The static's initialiser runs once per process, so the first bar installs the factory for
    // all of them; the comma expression gives the void call a value to store.
    static const bool accessible = (QAccessible::installFactory(&MakeAccessible), true);
    (void)accessible;
    // The desktop's own status-bar font, not the window's.
    setFont(QApplication::font("QStatusBar"));
    // Promises Qt that paintEvent covers every pixel it is asked for, which its fillRect must keep
    // doing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void StatusPanels::SetText(int panel, std::string_view utf8) {
    // An unchanged text stops here, so repeating it costs neither a repaint nor an announcement.
    if (panel < 0 || panel >= kPanelCount || texts_[panel] == utf8) return;
    texts_[panel] = utf8;
    // The text is already stored, so three changes during a hold end in one Show, with the last
    // text.
    if (held_)
        changed_[panel] = true;
    else
        Show(panel);
}

// Leaves held_ alone, so it can be called repeatedly during a hold to show what has changed so
// far.
void StatusPanels::PaintHeld() {
    for (int panel = 0; panel < kPanelCount; ++panel) {
        if (!changed_[panel]) continue;
        changed_[panel] = false;
        Show(panel);
    }
}

void StatusPanels::Show(int panel) {
    update(PanelRect(panel));
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        // The child number is the panel's index, the same numbering that child() uses.
        event.setChild(panel);
        QAccessible::updateAccessibility(&event);
    }
}

// The marked panels are shown before the hold ends: once held_ is false, SetText shows only the
// panel it changes, and older marks would be left waiting.
void StatusPanels::ResumePaint() {
    PaintHeld();
    held_ = false;
}

QString StatusPanels::Text(int panel) const {
    if (panel < 0 || panel >= kPanelCount) return {};
    const std::string& text = texts_[panel];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The index is not checked: any value but 0 gets the whole width to the right of the first panel.
QRect StatusPanels::PanelRect(int panel) const {
    if (panel == 0) return {0, 0, kFirstPanelWidth, height()};
    return {kFirstPanelWidth, 0, width() - kFirstPanelWidth, height()};
}

void StatusPanels::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    for (int panel = 0; panel < kPanelCount; ++panel) {
        // Leaves two pixels of background above and to the right of each frame: a panel 100 wide
        // and 22 high gets a frame 98 by 20.
        const QRect box = PanelRect(panel).adjusted(0, 2, -2, 0);
        // Show invalidates a single panel, so a text change usually redraws just that one.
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
