#pragma once

#include <string>
#include <string_view>

// Appends text as a JSON string literal, quotes included. text must be valid UTF-8; the quote,
// the backslash and control characters are escaped, everything else is kept as it is.
void AppendJsonString(std::string& out, std::string_view text);

// Appends bytes as lowercase hexadecimal digits, two per byte: how bytes that are not valid
// UTF-8 travel in JSON.
void AppendHexBytes(std::string& out, std::string_view bytes);
