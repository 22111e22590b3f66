#include "cell_prefix.h"

#include <QChar>

#include "utf8.h"

namespace {

char32_t CodePoint(const unsigned char* p, std::size_t length) {
    if (length == 1) return p[0];
    char32_t code = p[0] & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3Fu);
    return code;
}

// A character as the shown text has it, folded: tabs, line breaks and the two Unicode
// separators are shown as blanks. One beyond the Basic Multilingual Plane folds to another
// there, never to a character of the search.
char32_t Shown(char32_t code) {
    if (code == u'\r' || code == u'\n' || code == u'\t' || code == QChar::LineSeparator ||
        code == QChar::ParagraphSeparator)
        return u' ';
    return code < 0x80 ? (code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code)
                       : QChar::toCaseFolded(code);
}

}  // namespace

CellPrefix CellStartsWith(std::string_view bytes, std::u32string_view foldedSearch) {
    // Qt's UTF-8 decoder drops a byte order mark that opens the text, and only that one.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (const char32_t wanted : foldedSearch) {
        if (left == 0) return CellPrefix::No;
        const std::size_t length = ValidUtf8SequenceLength(at, left);
        if (length == 0) return CellPrefix::Unsettled;
        if (Shown(CodePoint(at, length)) != wanted) return CellPrefix::No;
        at += length;
        left -= length;
    }
    return CellPrefix::Yes;
}
