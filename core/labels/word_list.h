#pragma once

// Word lists for the {w} placeholders: one word a line.

#include <string>
#include <string_view>
#include <vector>

#include "label_pattern.h"

// The words of a list's bytes: lines end as in the label list (CR LF, a lone CR or a lone LF),
// blank lines are skipped.
std::vector<std::string> SplitWordList(std::string_view bytes);

// The name {w:NAME} picks a list by: the file name without its folder and its last extension.
std::string WordListName(std::string_view path);

struct LoadedWordList {
    WordList list;
    std::string error;  // empty on success, else what went wrong, e.g. "no words in the list"
};

// Reads a word-list file. A file that is missing, unreadable, a directory or without a word
// gives an error, for the caller to show with the path.
LoadedWordList LoadWordList(const std::string& path);
