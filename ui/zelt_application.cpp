#include "zelt_application.h"

#include <signal.h>
#include <QIcon>
#include <QTimer>
#include <exception>

#include "about_window.h"
#include "app_fonts.h"
#include "error_display.h"
#include "main_window.h"
#include "tool_directory.h"
#include "window_arguments.h"
#include "write_signals.h"

void LoadUiResources() {
    Q_INIT_RESOURCE(resources);
    LoadApplicationFonts();
}

ZeltApplication::ZeltApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // A broken export pipe or a write past the file-size limit fails the run with its error.
    FailWritesInsteadOf(SIGPIPE);
    FailWritesInsteadOf(SIGXFSZ);
    // Not the display name: Qt would append that to every window title.
    setApplicationName(QString::fromUtf8(kApplicationTitle));
    // Desktops match the windows to velmora-zelt-parser.desktop, its name and icon, by this.
    setDesktopFileName(QStringLiteral("velmora-zelt-parser"));
    LoadUiResources();
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

ZeltApplication::~ZeltApplication() {
    about_.reset();
    main_.reset();
}

int ZeltApplication::Run(const std::optional<std::string>& file) {
    std::string toolDirectory;
    try {
        toolDirectory = ResolveProcessToolDirectory().path;
    } catch (const std::exception& error) {
        ShowDefaultError(error);
        return 1;  // no window could start
    }
    main_ = std::make_unique<TMain>(toolDirectory);
    Main = main_.get();
    // A dialog of the main window: window managers keep it with the main window, so it is
    // never minimised on its own while it blocks the main window.
    about_ = std::make_unique<TAbout>(main_.get());
    About = about_.get();
    main_->show();
    if (file) {
        // The dialog would give a whole path; the run's export is named after the file either way.
        const std::string path = AbsoluteFilePath(*file);
        QTimer::singleShot(0, main_.get(), [this, path] { main_->OpenFile(path); });
    }
    exec();
    About = nullptr;
    Main = nullptr;
    return 0;
}

bool ZeltApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowDefaultError(error);
        return false;
    }
}
