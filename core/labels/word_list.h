#pragma once

// Word lists for the {w} placeholders: one word a line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "label_pattern.h"
#include "mapped_file.h"

// The words of a list's bytes: lines end as in the label list (CR LF, a lone CR or a lone LF),
// blank lines are skipped.
std::vector<std::string> SplitWordList(std::string_view bytes);

// The name {w:NAME} picks a list by: the file name without its folder and its last extension.
std::string WordListName(std::string_view path);

// Reads a word-list file as every input is read: a regular file is mapped, anything else read up
// to streamCap, so that an endless input ends with an error. Throws ZeltError naming path: one
// that is missing or unreadable ("cannot open word list: REASON"), a directory, a list without a
// word ("no words in the list"), InputTooLarge, OutOfMemory, TableCut.
WordList LoadWordList(const std::string& path, std::uint64_t streamCap = kDefaultStreamCap);
