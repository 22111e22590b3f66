/*
 * Escapes a field in one pass, copying each stretch of plain characters whole and writing a
 * backslash and a letter or digit for each character that needs it.
 */
#include "escapes.h"

void AppendEscapedField(std::string& out, std::string_view field) {
    std::size_t plainStart = 0;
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
                // Leaves plainStart alone, so the run grows until an escaped character or the end
                // flushes it.
                continue;
        }
        out.append(field, plainStart, i - plainStart);
        out.push_back('\\');
        out.push_back(escape);
        // For a, TAB, b the TAB at 1 flushes "a", and the next run starts at 2.
        plainStart = i + 1;
    }
    out.append(field, plainStart, field.size() - plainStart);
}
