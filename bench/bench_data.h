#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Generated inputs shared by the benchmarks, the same on every run (fixed seeds).

// Label names such as "Menu_Quest_004711": list lines of realistic length, a few duplicates.
std::vector<std::string> GenerateNames(std::size_t count);

// The names as a list file: one per line, CR LF line ends.
std::string ListBytes(const std::vector<std::string>& names);

// Entry texts in several scripts (Latin, Cyrillic, CJK, emoji), 10 to 80 bytes of UTF-8.
std::vector<std::string> GenerateTexts(std::size_t count);

// A string table of entryCount entries: nine in ten name a line of names, the rest no line;
// texts are drawn from a pool of distinct texts, so several entries share one.
std::string GenerateTable(std::size_t entryCount, const std::vector<std::string>& names);

// A fresh temporary directory ending in '/', with Projects/ and Parsed/ inside.
std::string MakeTempToolDirectory();
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
