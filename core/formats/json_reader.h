#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation_rows.h"

// The rows of a JSON translation: an array of objects, each with "index" (a whole number) and
// optionally "hash" (hex digits in a string, or a number) and "translation" (a string, or null);
// other members are skipped. Throws ZeltError BadAtLine naming path.
void ParseJsonTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                          const RowSink& sink);
// The same in up to arenas.size() parts at once, each with its arena, the rows of each part in
// order and their lines counted in the part, and the lines before each part; nothing when the
// file cannot be read so (a cut inside an object, an error): read it whole.
std::optional<LinesBefore> ParseJsonInParts(std::string_view bytes, const std::string& path,
                                            std::vector<TextArena>& arenas, const PartSink& sink);
