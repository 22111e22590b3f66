#include "zelt_application.h"

#include <QIcon>
#include <exception>

#include "app_fonts.h"
#include "error_display.h"
#include "mapped_file.h"
#include "about_window.h"
#include "main_window.h"

void LoadUiResources() {
    Q_INIT_RESOURCE(resources);
    LoadApplicationFonts();
}

ZeltApplication::ZeltApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Not the display name: Qt would append that to every window title.
    setApplicationName(QString::fromUtf8(kApplicationTitle));
    LoadUiResources();
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

ZeltApplication::~ZeltApplication() {
    about_.reset();
    main_.reset();
}

int ZeltApplication::Run() {
    main_ = std::make_unique<TMain>(ToolDirectory());
    Main = main_.get();
    about_ = std::make_unique<TAbout>();
    About = about_.get();
    main_->show();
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
