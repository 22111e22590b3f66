/*
 * Turns the bytes of a CSV translation into rows for a sink, in one pass or in parts. CsvReader
 * splits the bytes into records, ReadHeader finds the columns by name, and ReadRows checks each
 * record and passes it on as a TranslationRow. The header has to be read first, because its field
 * count and positions decide how the later records are understood. Texts travel as views into the
 * bytes or the arena, so both must stay alive while the rows are in use.
 */
#include "csv_reader.h"

#include <optional>
#include <vector>

#include "csv_format.h"
#include "parallel_parts.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

// Folds only the ASCII letters, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsFuzzyValue(std::string_view value) {
    for (const std::string_view yes : {"1", "x", "true", "yes", "fuzzy"})
        if (EqualsIgnoringCase(value, yes)) return true;
    return false;
}

// Reads CSV records one at a time, counting lines from 1 at the bytes' start; fields are views
// into the bytes or, when they held doubled quotes, into the arena.
class CsvReader {
  public:
    CsvReader(std::string_view bytes, const std::string& path, TextArena& arena)
        : bytes_(bytes), path_(path), arena_(arena) {}

    // The next record into fields; false at the end. line() is then where it began.
    bool Next(std::vector<std::string_view>& fields) {
        fields.clear();
        // A line end after the last record therefore adds no empty record, while a blank line
        // between records gives one record with one empty field.
        if (pos_ >= bytes_.size()) return false;
        // Kept apart from line_, which moves on when a quoted field spans several lines; errors
        // then name the line where the record began.
        recordLine_ = line_;
        for (;;) {
            const bool more = Field(fields);
            if (!more) return true;
        }
    }
    std::uint64_t RecordLine() const { return recordLine_; }
    std::size_t Position() const { return pos_; }
    std::uint64_t Line() const { return line_; }

  private:
    // Reads one field; true when another field of the same record follows.
    bool Field(std::vector<std::string_view>& fields) {
        // A quote opens a quoted field only as the first byte; further on in an unquoted field it
        // is ordinary text.
        if (pos_ < bytes_.size() && bytes_[pos_] == '"') return QuotedField(fields);
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\n' &&
               bytes_[pos_] != '\r')
            ++pos_;
        // Also reached at the end of the bytes after a comma, so "a," gives two fields, the second
        // empty.
        fields.push_back(bytes_.substr(start, pos_ - start));
        return Separator();
    }

    bool QuotedField(std::vector<std::string_view>& fields) {
        // An unterminated quote swallows the rest of the bytes, so the error names the opening
        // line rather than the last one.
        const std::uint64_t openLine = line_;
        ++pos_;
        const std::size_t start = pos_;
        bool doubled = false;
        for (;;) {
            const std::size_t quote = bytes_.find('"', pos_);
            if (quote == std::string_view::npos)
                throw ZeltError::BadAtLine(path_, openLine,
                                           "unterminated quote: the quoted field that begins "
                                           "here never ends");
            // Separator never sees line breaks inside quotes, so they are counted here, one
            // stretch between quotes at a time.
            CountLines(pos_, quote);
            pos_ = quote + 1;
            if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
                doubled = true;
                ++pos_;
                continue;
            }
            break;
        }
        // Leaves out both outer quotes: for "a""b" start is 1 and pos_ ends at 6, which gives the
        // four bytes a""b.
        const std::string_view raw = bytes_.substr(start, pos_ - 1 - start);
        if (!doubled) {
            fields.push_back(raw);
        } else {
            // Undoubling changes the text, so it can no longer be a view into the bytes; the arena
            // keeps the copy after plain is gone.
            std::string plain;
            plain.reserve(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                plain.push_back(raw[i]);
                if (raw[i] == '"') ++i;  // the second of a doubled quote
            }
            fields.push_back(arena_.Keep(plain));
        }
        if (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\n' &&
            bytes_[pos_] != '\r')
            throw ZeltError::BadAtLine(path_, line_,
                                       "a closing quote must end its field: '" +
                                           std::string(1, bytes_[pos_]) + "' follows it");
        return Separator();
    }

    // Consumes what ends a field: true for a comma, false for a line end or the end.
    bool Separator() {
        if (pos_ >= bytes_.size()) return false;
        const char c = bytes_[pos_++];
        if (c == ',') return true;
        // CR LF counts as one line end, and a CR alone ends a record too.
        if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        ++line_;
        return false;
    }

    void CountLines(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) line_ += bytes_[i] == '\n' ? 1 : 0;
    }

    std::string_view bytes_;
    const std::string& path_;
    TextArena& arena_;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t recordLine_ = 1;
};

struct Columns {
    std::size_t count = 0;
    std::size_t location = 0, source = 0, target = 0, id = 0;
    // The one optional column: without it no row is marked fuzzy.
    std::optional<std::size_t> fuzzy;
};

Columns ReadHeader(const std::vector<std::string_view>& header, const std::string& path) {
    Columns columns;
    columns.count = header.size();
    // Optional until checked, since 0 is a valid position. When a name occurs twice, the later
    // column wins.
    std::optional<std::size_t> location, source, target, id;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = header[i];
        if (EqualsIgnoringCase(name, "location")) location = i;
        if (EqualsIgnoringCase(name, "source")) source = i;
        if (EqualsIgnoringCase(name, "target")) target = i;
        if (EqualsIgnoringCase(name, "ID")) id = i;
        if (EqualsIgnoringCase(name, "fuzzy")) columns.fuzzy = i;
    }
    const char* missing = !location ? "location"
                          : !source ? "source"
                          : !target ? "target"
                          : !id     ? "ID"
                                    : nullptr;
    if (missing != nullptr)
        throw ZeltError::BadAtLine(path, 1,
                                   std::string("wrong header: no column '") + missing +
                                       "' (expected " + std::string(kCsvHeader) + ")");
    columns.location = *location;
    columns.source = *source;
    columns.target = *target;
    columns.id = *id;
    return columns;
}

bool AllEmpty(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields)
        if (!field.empty()) return false;
    return true;
}

// The records after the header, each a row.
void ReadRows(CsvReader& reader, const Columns& columns, const std::string& path,
              const RowSink& sink) {
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        const std::uint64_t line = reader.RecordLine();
        if (AllEmpty(fields)) continue;  // a blank line, or a row a spreadsheet left empty
        // A short or long record would shift the columns, so it is refused before any field is
        // looked up by position; this also keeps the lookups below in range.
        if (fields.size() != columns.count)
            throw ZeltError::BadAtLine(path, line,
                                       "wrong column count: " + std::to_string(fields.size()) +
                                           " fields, the header has " +
                                           std::to_string(columns.count));
        TranslationRow row;
        row.line = line;
        // The export guards locations as well, since a table name may begin with '-', so the guard
        // comes off before the index is read.
        const std::string_view location = CsvUnguarded(fields[columns.location]);
        const std::optional<std::uint32_t> index = LocationIndex(location);
        if (!index)
            throw ZeltError::BadAtLine(
                path, line,
                "location '" + std::string(location) + "' names no entry (expected FILE:INDEX)");
        row.index = *index;
        const std::string_view id = fields[columns.id];
        // A row carries either the hash or, when its ID is empty, the source text in its place.
        if (!id.empty()) {
            row.hash = ParseHash(id);
            if (!row.hash)
                throw ZeltError::BadAtLine(
                    path, line,
                    "ID '" + std::string(id) + "' is not a label hash (up to 8 hex digits)");
        } else {
            row.source = CsvUnguarded(fields[columns.source]);
        }
        // The guard comes off before the checks and the sink, so a target shown as '-5 is passed
        // on as -5.
        row.translation = CsvUnguarded(fields[columns.target]);
        if (!IsValidUtf8(row.translation))
            throw ZeltError::BadAtLine(path, line, "the target is not valid UTF-8");
        if (row.translation.find('\0') != std::string_view::npos)
            throw ZeltError::BadAtLine(path, line, "the target holds a NUL byte");
        row.fuzzy = columns.fuzzy && IsFuzzyValue(fields[*columns.fuzzy]);
        row.lineEndsLf = true;
        sink(row);
    }
}

}  // namespace

void ParseCsvTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                         const RowSink& sink) {
    bytes = WithoutBom(bytes);
    if (bytes.empty())
        throw ZeltError::BadAtLine(
            path, 1, "the file is empty: expected the header " + std::string(kCsvHeader));
    CsvReader reader(bytes, path, arena);
    std::vector<std::string_view> fields;
    // The bytes are not empty, so there is a first record. A blank first line counts as the header
    // and fails for its missing columns.
    reader.Next(fields);
    const Columns columns = ReadHeader(fields, path);
    ReadRows(reader, columns, path, sink);
}

std::optional<LinesBefore> ParseCsvInParts(std::string_view bytes, const std::string& path,
                                           std::vector<TextArena>& arenas, const PartSink& sink) {
    bytes = WithoutBom(bytes);
    // Trouble up to the header gives nullopt instead of an error; ParseCsvTranslation on the same
    // bytes then reports it. At least one arena is needed, as the header uses arenas[0].
    if (bytes.empty()) return std::nullopt;
    CsvReader header(bytes, path, arenas[0]);
    std::vector<std::string_view> fields;
    Columns columns;
    try {
        header.Next(fields);
        columns = ReadHeader(fields, path);
    } catch (const ZeltError&) {
        return std::nullopt;
    }
    // Starts just after the header's line end, outside any quotes, so the parity count begins at
    // zero.
    const std::string_view body = bytes.substr(header.Position());
    // A line end begins a record when an even number of quotes come before it (a doubled
    // quote counts twice): the quotes of each block are counted at once, then each cut is
    // looked for from its block's start with the parity before it.
    const unsigned parts = static_cast<unsigned>(arenas.size());
    std::vector<std::size_t> quotes(parts);
    // Neighbouring blocks share their bounds, so no byte is missed or counted twice: 10 bytes in 4
    // parts are cut at 2, 5 and 7. Each part writes its own element of quotes, so no lock is
    // needed.
    RunParts(parts, [&](unsigned part) {
        std::size_t count = 0;
        for (const char c :
             body.substr(body.size() * part / parts,
                         body.size() * (part + 1) / parts - body.size() * part / parts))
            count += c == '"';
        quotes[part] = count;
    });
    std::vector<std::size_t> starts = {0};
    std::size_t before = 0;
    for (unsigned part = 1; part < parts; ++part) {
        before += quotes[part - 1];
        // With 3 quotes in the blocks before, this block starts inside a quoted field, and its
        // line breaks are text until the next quote.
        bool inside = before % 2 == 1;
        std::size_t at = body.size() * part / parts;
        for (; at < body.size(); ++at) {
            if (body[at] == '"') inside = !inside;
            if (body[at] == '\n' && !inside) break;
        }
        // A record longer than a block makes two searches stop at the same line end; the second is
        // dropped, as is a cut at the very end, so no piece is empty because of it.
        if (at + 1 < body.size() && at + 1 > starts.back()) starts.push_back(at + 1);
    }
    const std::vector<std::string_view> pieces = PiecesAt(body, starts);
    return ReadPieces(pieces.size(), header.Line() - 1, [&](unsigned part) {
        const RowSink partSink = [&](const TranslationRow& row) { sink(part, row); };
        CsvReader reader(pieces[part], path, arenas[part]);
        ReadRows(reader, columns, path, partSink);
        return reader.Line() - 1;
    });
}
