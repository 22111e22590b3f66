#include "dropped_table.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

std::optional<std::string> DroppedTable(const QMimeData& data) {
    if (!data.hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data.urls();
    // The dialog takes one file at a time; so does a drop.
    if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
    const QString path = urls.first().toLocalFile();
    if (!path.endsWith(QStringLiteral(".zelt"), Qt::CaseInsensitive)) return std::nullopt;
    return QFile::encodeName(path).toStdString();
}
