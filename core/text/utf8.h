#pragma once

#include <cstddef>
#include <string_view>

// Standard UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.

// The length of the valid sequence at p (left bytes remain), or 0 when it is not one.
std::size_t ValidUtf8SequenceLength(const unsigned char* p, std::size_t left);

// True when all of bytes is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);
