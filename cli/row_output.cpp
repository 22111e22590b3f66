/*
 * Escapes text for tab-separated rows and hands buffered text to a stream. Escaping leaves TAB and
 * LF in a row free to serve only as separators. A failed write is remembered across flushes.
 */
#include "row_output.h"

void AppendEscapedField(std::string& out, std::string_view field) {
    std::size_t plainStart = 0;
    // Plain runs are copied whole: for a, TAB, b the loop appends a and \t, sets plainStart to 2,
    // and the last append adds b.
    for (std::size_t i = 0; i < field.size(); ++i) {
        char escape = 0;
        switch (field[i]) {
            case '\\':
                escape = '\\';
                break;
            case '\t':
                escape = 't';
                break;
            case '\r':
                escape = 'r';
                break;
            case '\n':
                escape = 'n';
                break;
            case '\0':
                escape = '0';
                break;
            default:
                continue;
        }
        out.append(field, plainStart, i - plainStart);
        out.push_back('\\');
        out.push_back(escape);
        plainStart = i + 1;
    }
    out.append(field, plainStart, field.size() - plainStart);
}

void AppendRowLine(std::string& out, std::string_view label, std::string_view display) {
    AppendEscapedField(out, label);
    out.push_back('\t');
    AppendEscapedField(out, display);
    out.push_back('\n');
}

bool BufferedOutput::Flush() {
    const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
    // failed_ is not reset here, so after one short write later calls return false too.
    if (written != buffer_.size()) failed_ = true;
    buffer_.clear();
    if (std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
}
