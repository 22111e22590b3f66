#include "dropped_table.h"

#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

std::optional<std::string> DroppedTable(const QMimeData& data) {
    if (!data.hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data.urls();
    // The dialog takes one file at a time; so does a drop.
    if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
    const QUrl& url = urls.first();
    // The path's bytes as the URI gives them: a file name need not be UTF-8, and a QString
    // would replace the bytes that are not. A host makes it a network path, as Qt writes it.
    const QByteArray path =
        url.host().isEmpty()
            ? QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
            : QFile::encodeName(url.toLocalFile());
    if (!path.toLower().endsWith(".zelt")) return std::nullopt;
    return path.toStdString();
}
