#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation_rows.h"

// The rows of a CSV translation: the header must name at least location, source, target and
// ID (any case, any order); every record must have as many fields as the header. A row's entry
// index is the number after the last ':' of its location, its hash the ID (optional), its
// translation the target. Throws ZeltError BadAtLine naming path.
void ParseCsvTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                         const RowSink& sink);
// The same in up to arenas.size() parts at once, each with its arena, the rows of each part in
// order and their lines counted in the part, and the lines before each part; nothing when the
// file cannot be read so (a cut inside a record, an error): read it whole.
std::optional<LinesBefore> ParseCsvInParts(std::string_view bytes, const std::string& path,
                                           std::vector<TextArena>& arenas, const PartSink& sink);
