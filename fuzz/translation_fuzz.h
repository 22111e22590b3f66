#pragma once

// What every translation parser's fuzz target checks: arbitrary bytes never crash the parser
// and give only rows a table can take; and a table made of the bytes, exported and parsed
// again, names its entries exactly and packs back into the same bytes, untranslated and with
// each text copied as its own translation; and the bytes packed into that table as they are
// give a table of the same entries. One of those files, read in parts (as pack reads a
// large one), gives the rows of the whole file in order, or declines, or fails as it fails.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "translation_fixtures.h"
#include "translation_formats.h"
#include "utf8.h"
#include "zelt_error.h"

namespace translation_fuzz {

inline CollectedRows Parse(std::string_view format, std::string_view bytes) {
    return Collect([&](TextArena& arena, const RowSink& sink) {
        FindTranslationFormat(format)->parse(bytes, "tr", arena, sink);
    });
}

// The PO without its "#. hash" lines.
inline std::string WithoutHashComments(std::string_view po) {
    std::string kept;
    for (std::size_t start = 0; start < po.size();) {
        std::size_t end = po.find('\n', start);
        end = end == std::string_view::npos ? po.size() : end + 1;
        const std::string_view line = po.substr(start, end - start);
        if (!line.starts_with("#. hash ")) kept.append(line);
        start = end;
    }
    return kept;
}

inline bool SameRow(const TranslationRow& a, const TranslationRow& b) {
    return a.line == b.line && a.index == b.index && a.hash == b.hash && a.source == b.source &&
           a.translation == b.translation && a.fuzzy == b.fuzzy && a.lineEndsLf == b.lineEndsLf;
}

// Pack reads files of several MiB in parts, so at fuzz sizes the parts are asked for here.
inline void CheckParts(std::string_view format, std::string_view bytes) {
    const TranslationFormat& reader = *FindTranslationFormat(format);
    std::optional<CollectedRows> whole;
    std::string wholeError;
    try {
        whole = Parse(format, bytes);
    } catch (const ZeltError& error) {
        wholeError = error.what();
    }
    // Two or three parts, by the file's size: every part but the first costs threads.
    const unsigned parts = 2 + static_cast<unsigned>(bytes.size() % 2);
    std::vector<TextArena> arenas(parts);
    std::vector<std::vector<TranslationRow>> rows(parts);
    std::optional<LinesBefore> before;
    try {
        before =
            reader.parseInParts(bytes, "tr", arenas, [&](unsigned part, const TranslationRow& row) {
                if (part >= parts) std::abort();
                rows[part].push_back(row);
            });
    } catch (const ZeltError& error) {
        if (whole || wholeError != error.what()) std::abort();
        return;
    }
    if (!before) return;
    // Read in parts, a file that cannot be read whole would pass for a good one.
    if (!whole) std::abort();
    if (before->size() > parts) std::abort();
    std::size_t at = 0;
    for (std::size_t part = 0; part < parts; ++part)
        for (TranslationRow row : rows[part]) {
            if (part >= before->size()) std::abort();
            row.line += (*before)[part];
            if (at >= whole->rows.size() || !SameRow(row, whole->rows[at++])) std::abort();
        }
    if (at != whole->rows.size()) std::abort();
}

inline void CheckRow(const TranslationRow& row) {
    if (row.line == 0) std::abort();
    if (!IsValidUtf8(row.translation)) std::abort();
    if (row.translation.find('\0') != std::string_view::npos) std::abort();
}

inline int Run(std::string_view format, const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (const TranslationRow& row : Parse(format, bytes).rows) CheckRow(row);
    } catch (const ZeltError&) {
    }
    // Threads cost most of a run's time, so each input reads one of its three files in parts.
    const std::size_t inParts = size % 3;
    if (inParts == 0) CheckParts(format, bytes);

    const std::string table = TableFromBytes(bytes);
    const std::vector<ReadEntry> entries = ReadEntries(table);
    // The arbitrary rows packed into that table, most of them misplaced: the table written has
    // the same entries, and no more texts changed than rows were taken.
    try {
        const PackOutcome any = PackAs(table, format, std::string(bytes));
        const std::vector<ReadEntry> packed = ReadEntries(any.bytes);
        if (packed.size() != entries.size()) std::abort();
        std::uint32_t changed = 0;
        for (std::size_t i = 0; i < packed.size(); ++i) {
            if (packed[i].hash != entries[i].hash) std::abort();
            changed += packed[i].text != entries[i].text;
        }
        if (changed > any.translated) std::abort();
    } catch (const ZeltError&) {
    }
    std::vector<std::string> notes;
    const std::string exported = ExportAs(table, format, &notes);
    std::set<std::uint32_t> named;
    for (const TranslationRow& row : Parse(format, exported).rows) {
        CheckRow(row);
        if (row.index >= entries.size() || !row.translation.empty() || row.fuzzy) std::abort();
        if (row.hash != entries[row.index].hash) std::abort();
        if (!named.insert(row.index).second) std::abort();
    }
    // Every entry is named once, but for the texts left out: empty ones, and those with a note.
    std::size_t expected = 0;
    for (const ReadEntry& entry : entries) expected += format == "json" || !entry.text.empty();
    if (named.size() + notes.size() != expected) std::abort();

    const PackOutcome untouched = PackAs(table, format, exported);
    if (untouched.bytes != table || !untouched.misplaced.empty()) std::abort();
    if (inParts == 1) CheckParts(format, exported);
    const std::string copiedFile = CopiedIntoTranslation(table, exported, format);
    if (inParts == 2) CheckParts(format, copiedFile);
    const PackOutcome copied = PackAs(table, format, copiedFile);
    if (copied.bytes != table || !copied.misplaced.empty()) std::abort();
    // Without its hash comments (as csv2po writes PO), each entry is known by its msgid, which
    // must read as the template's text.
    if (format == "po") {
        const PackOutcome hashless = PackAs(table, format, WithoutHashComments(exported));
        if (hashless.bytes != table || !hashless.misplaced.empty()) std::abort();
    }
    return 0;
}

}  // namespace translation_fuzz
