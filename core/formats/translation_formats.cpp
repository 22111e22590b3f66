/*
 * Keeps the table that ties each format name to its parsers; a path lookup cuts out the extension,
 * lower-cases it and hands it to the name lookup, which compares exactly.
 */
#include "translation_formats.h"

#include "csv_reader.h"
#include "json_reader.h"
#include "po_reader.h"

const std::vector<TranslationFormat>& TranslationFormats() {
    // Built once and never changed, so pointers to its elements stay valid.
    static const std::vector<TranslationFormat> formats = {
        {"csv", ParseCsvTranslation, ParseCsvInParts},
        {"po", ParsePoTranslation, ParsePoInParts},
        {"pot", ParsePoTranslation, ParsePoInParts},
        {"json", ParseJsonTranslation, ParseJsonInParts},
    };
    return formats;
}

const TranslationFormat* FindTranslationFormat(std::string_view name) {
    for (const TranslationFormat& format : TranslationFormats())
        if (format.name == name) return &format;
    return nullptr;
}

const TranslationFormat* TranslationFormatOfPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "v1.2/rows" gives nullptr, while
    // "v1.2/rows.PO" goes on with "po".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return nullptr;
    std::string extension(path.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return FindTranslationFormat(extension);
}
