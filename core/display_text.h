#pragma once

#include <string>
#include <string_view>

// The display text of an entry text: the bytes decoded by the tool's UTF-8 rules into 16-bit
// units, then written out as UTF-8 (the 8-bit code page here), with a lone surrogate as U+FFFD.
// Bytes the rules reject give the empty text. Replaces out's content; reuses its capacity.
void DecodeDisplayText(std::string_view entryText, std::string& out);
std::string DisplayText(std::string_view entryText);

// The decoding step alone: false when the bytes are rejected (units is then empty).
bool DecodeUtf8Units(std::string_view bytes, std::u16string& units);
