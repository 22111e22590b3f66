#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table_pack.h"

// The label list the translation tests name entries with.
inline constexpr std::string_view kTranslationList = "menu.start\r\nmenu.quit\r\nitem.letter\r\n";

// table exported in format (a row of ExportFormats()) as it would be for a file "t.ZELT", on
// threads threads; the notes the export gave go to notes when asked for.
std::string ExportAs(const std::string& table, std::string_view format,
                     std::vector<std::string>* notes = nullptr, unsigned threads = 1);

// The export of table in format with every text given as its own translation, as a translator's
// tool writes it when it copies each source: json and po rewritten from the export, csv
// written anew with each source in its target.
std::string CopiedIntoTranslation(const std::string& table, const std::string& exported,
                                  std::string_view format);

// What a pack of translation (in format, read from a file "tr.<format>") onto table gives:
// the new table's bytes, read back and checked, and the pack itself for its counts.
struct PackOutcome {
    std::string bytes;
    std::uint32_t translated = 0;
    std::vector<std::string> misplaced;  // "tr.csv:3: message" lines
};
PackOutcome PackAs(const std::string& table, std::string_view format,
                   const std::string& translation);

// A small table made of arbitrary bytes: its texts are the pieces between NUL bytes (up to 64),
// and every third entry has the hash of a listed label, so labels and duplicate hashes occur.
std::string TableFromBytes(std::string_view bytes);

// Each entry's hash and text as a table reads them.
struct ReadEntry {
    std::uint32_t hash;
    std::string text;
    bool operator==(const ReadEntry&) const = default;
};
std::vector<ReadEntry> ReadEntries(const std::string& table);
