#pragma once

#include <string>
#include <string_view>

// Appends field with backslash, TAB, CR, LF and NUL written as \\, \t, \r, \n and \0, so that
// a text with line breaks stays on one line.
void AppendEscapedField(std::string& out, std::string_view field);
