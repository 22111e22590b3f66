#include "app_fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {

// Free Tahoma- and MS Sans Serif-metric faces that the fonts-wine package installs. Its bold
// Tahoma is drawn hardly heavier than the regular one, so bold is left to Qt to embolden.
constexpr const char* kWineFonts[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
};

}  // namespace

void LoadApplicationFonts() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (const char* path : kWineFonts) {
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
}

QFont FormFont(const QString& face, int pixelHeight, bool bold) {
    QFont font(QFontDatabase::hasFamily(face) ? face : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
