#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

class TAbout;
class TMain;

// The application object: owns both windows and keeps every error inside the event loop.
class ZeltApplication : public QApplication {
  public:
    ZeltApplication(int& argc, char** argv);
    ~ZeltApplication() override;

    // Start-up, the event loop and the end: the exit code is 0 once the window has started. A file
    // given on the command line is converted once the window is up, as if it had been picked with
    // [OPEN].
    int Run(const std::optional<std::string>& file = std::nullopt);

    // The backstop: an error escaping any event is shown, never passed on to Qt.
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::unique_ptr<TMain> main_;
    std::unique_ptr<TAbout> about_;
};

// The icon "MAINICON", and the resources it lives in, for any front end that links the forms.
void LoadUiResources();
