#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table_pack.h"

// The label list the translation tests name entries with.
inline constexpr std::string_view kTranslationList = "menu.start\r\nmenu.quit\r\nitem.letter\r\n";

// table exported in format (a row of ExportFormats()) as it would be for a file "t.ZELT";
// the notes the export gave go to notes when asked for.
std::string ExportAs(const std::string& table, std::string_view format,
                     std::vector<std::string>* notes = nullptr);

// What a pack of translation (in format, read from a file "tr.<format>") onto table gives:
// the new table's bytes, read back and checked, and the pack itself for its counts.
struct PackOutcome {
    std::string bytes;
    std::uint32_t translated = 0;
    std::vector<std::string> misplaced;  // "tr.csv:3: message" lines
};
PackOutcome PackAs(const std::string& table, std::string_view format,
                   const std::string& translation);

// Each entry's hash and text as a table reads them.
struct ReadEntry {
    std::uint32_t hash;
    std::string text;
    bool operator==(const ReadEntry&) const = default;
};
std::vector<ReadEntry> ReadEntries(const std::string& table);
