#pragma once

#include <string>
#include <string_view>

// Appends an entry text as one field of a line, as zelt's diff and grep show it: a text that is
// valid UTF-8 as its row's display text is escaped (AppendEscapedField); in any other text the
// valid sequences are kept the same way and every other byte is written as \xHH (two uppercase
// hex digits), so that the bytes that differ stay visible. A backslash is always \\, so \x
// cannot be mistaken for text.
void AppendTextField(std::string& out, std::string_view text);
