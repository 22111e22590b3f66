#include "editor_wrap.h"

#include <QTextBoundaryFinder>

namespace {

// Far more than a line of the editor holds, and little enough that a run of it lays out at
// once however it is searched.
constexpr qsizetype kLongestRunWrappedAtWords = 4096;

}  // namespace

QTextOption::WrapMode EditorWrapMode(const QString& text) {
    if (text.size() <= kLongestRunWrappedAtWords) return QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - last > kLongestRunWrappedAtWords) return QTextOption::WrapAnywhere;
        last = at;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}
