#include "error_display.h"

#include <QMessageBox>
#include <QString>
#include <new>
#include <string>

#include "zelt_error.h"

void ShowDefaultError(std::string_view message) {
    const std::string shown = WithFullStop(message);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowDefaultError(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        ShowDefaultError(std::string_view("Out of memory"));
    else
        ShowDefaultError(std::string_view(error.what()));
}
