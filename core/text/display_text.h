#pragma once

#include <string>
#include <string_view>

// The display text of an entry text: the bytes decoded by the tool's UTF-8 rules into 16-bit
// units, then written out as UTF-8 (the 8-bit code page here), with a lone surrogate as U+FFFD.
// Bytes the rules reject give the empty text. Replaces out's content; reuses its capacity.
void DecodeDisplayText(std::string_view entryText, std::string& out);
