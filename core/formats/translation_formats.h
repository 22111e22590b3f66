#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation_rows.h"

// A format that a translation comes back in, and its parser.
struct TranslationFormat {
    std::string_view name;  // as --format takes it, and the file's extension
    void (*parse)(std::string_view bytes, const std::string& path, TextArena& arena,
                  const RowSink& sink);
    // The same in parts at once, with the lines before each part; nothing when the file must
    // be read whole instead.
    std::optional<LinesBefore> (*parseInParts)(std::string_view bytes, const std::string& path,
                                               std::vector<TextArena>& arenas,
                                               const PartSink& sink);
};

// csv, po and json; pot reads as po (a template whose msgstr are all empty).
const std::vector<TranslationFormat>& TranslationFormats();
const TranslationFormat* FindTranslationFormat(std::string_view name);
// The format a file's extension names, whatever its case; nullptr when none does.
const TranslationFormat* TranslationFormatOfPath(std::string_view path);
