#pragma once

// Word lists for the {w} placeholders: one word a line.

#include <cstdint>
#include <string>
#include <string_view>

#include "label_pattern.h"
#include "mapped_file.h"

// The words of a list's bytes, each once, at its first place: lines end as in the label list (CR
// LF, a lone CR or a lone LF), blank lines are skipped, and so is a UTF-8 byte-order mark at the
// start. source, when given, is the file whose bytes these are: the pages read are let go as the
// split goes on, so that a large list is not held twice, as a file and as words.
StringPack SplitWordList(std::string_view bytes, const MappedFile* source = nullptr);

// The name {w:NAME} picks a list by: the file name without its folder and its last extension.
std::string WordListName(std::string_view path);

// Reads a word-list file as every input is read: a regular file is mapped, anything else read up
// to streamCap, so that an endless input ends with an error. Throws ZeltError naming path: one
// that is missing or unreadable ("cannot open word list: REASON"), a directory, a list without a
// word ("no words in the list"), InputTooLarge, OutOfMemory, TableCut.
WordList LoadWordList(const std::string& path, std::uint64_t streamCap = kDefaultStreamCap);
