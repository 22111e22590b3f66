#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main_window.h"

// Answers every modal box that opens while it lives, recording what each showed.
class ModalAnswerer {
  public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool ownedByMain;
    };

    ModalAnswerer() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::vector<Box> boxes;
    std::function<void(QFileDialog&)> onFileDialog;  // without it a file dialog is cancelled

  private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(),
                             box->parentWidget() != nullptr &&
                                 qobject_cast<TMain*>(box->parentWidget()) != nullptr});
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (onFileDialog)
                onFileDialog(*dialog);
            else
                dialog->reject();
        }
    }
    QTimer timer_;
};

// The main window on a tool directory, with the dialog answered by a script: the run sees
// the chosen path, and the hooks observe the window from inside the run.
class ScriptedMain : public TMain {
  public:
    using TMain::TMain;
    std::optional<std::string> chosen;
    std::function<void(std::int32_t)> onProgress;  // after the view has processed its turn
    std::function<void()> onRow;                   // after the row was added

    std::optional<std::string> ChooseFile(const std::string&) override { return chosen; }
    void SetProgress(std::int32_t position) override {
        TMain::SetProgress(position);
        if (onProgress) onProgress(position);
    }
    void AddRow(std::string_view label, std::string_view text) override {
        TMain::AddRow(label, text);
        if (onRow) onRow();
    }
};

// A child of the main window by its object name; fails the test when it is missing.
template <typename Widget>
Widget& Control(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

// The seven controls of the busy state, in SetBusy's order.
inline const std::vector<const char*>& BusyControlNames() {
    static const std::vector<const char*> names = {"btnOpen", "btnExit", "btnAbout", "nStrEdit",
                                                   "edtText", "edtHash", "FLV"};
    return names;
}
