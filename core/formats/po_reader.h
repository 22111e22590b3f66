#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation_rows.h"

// The rows of a PO translation: each entry's index from its "#: FILE:INDEX" reference, its hash
// from "#. hash 0x..", its translation from msgstr; "#, fuzzy" marks a guess. Obsolete entries
// (#~) are skipped. The header, when present, must state charset UTF-8. Throws ZeltError
// BadAtLine naming path.
void ParsePoTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                        const RowSink& sink);
// The same in up to arenas.size() parts at once, each with its arena, the rows of each part in
// order and their lines counted in the part, and the lines before each part; nothing when the
// file cannot be read so (a cut inside an entry, an error): read it whole.
std::optional<LinesBefore> ParsePoInParts(std::string_view bytes, const std::string& path,
                                          std::vector<TextArena>& arenas, const PartSink& sink);
