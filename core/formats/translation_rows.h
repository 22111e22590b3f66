#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of a translation file, as a parser reads it: which entry it is for and what it says.
struct TranslationRow {
    std::uint64_t line = 0;             // 1-based line where the row begins
    std::uint32_t index = 0;            // the entry index it names
    std::optional<std::uint32_t> hash;  // the label hash it names, when it names one
    // What the row says the entry's text is, kept only when it names no hash: then the text is
    // what shows that the row is for this table.
    std::optional<std::string_view> source;
    std::string_view translation;  // empty: not translated
    bool fuzzy = false;            // marked as a guess: not to be used
    // The format's texts may have LF where the table has CR LF: PO cannot carry CR, and
    // spreadsheets write the line breaks in a cell as LF. A translation with no CR at all then
    // gets CR LF back where its template's text has them; one with a CR is taken as it is.
    bool lineEndsLf = false;
};

// Takes each row in file order; the row's views stay valid as long as the parsed bytes and the
// parser's TextArena.
using RowSink = std::function<void(const TranslationRow& row)>;

// A row of one part of a translation read in parts: the part's number, and the row, its line
// counted from the part's start (line 1). Where a part begins is known only once the parts
// before it are read, so the reader of each part counts its own lines and LinesBefore places
// the rows afterwards: one rule of what a line is, the reader's.
using PartSink = std::function<void(unsigned part, const TranslationRow& row)>;

// Per part of a translation read in parts, the lines of the file before it: a row's line in the
// file is its line in its part plus its part's entry here.
using LinesBefore = std::vector<std::uint64_t>;

// Cuts bytes into up to parts pieces: each cut is nextCut(from), the first place at or after
// from where a piece may begin (bytes.size() for none).
std::vector<std::string_view> CutIntoPieces(std::string_view bytes, unsigned parts,
                                            const std::function<std::size_t(std::size_t)>& nextCut);

// The pieces of bytes that begin at starts (the first 0, rising).
std::vector<std::string_view> PiecesAt(std::string_view bytes,
                                       const std::vector<std::size_t>& starts);

// Runs read(part) for every one of pieces parts at once, each giving the lines its piece holds
// as its reader counted them (a middle piece ends with a line end); the lines before each piece,
// before being those before the first. Nothing when any of them threw ZeltError, so that the
// whole file is read again in order and its first error told as a reader in order finds it.
std::optional<LinesBefore> ReadPieces(std::size_t pieces, std::uint64_t before,
                                      const std::function<std::uint64_t(unsigned part)>& read);

// Keeps texts that a parser had to unescape, in large blocks, so rows can point at them.
class TextArena {
  public:
    std::string_view Keep(std::string_view text);

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

// The rows of a whole file in a vector, with the arena their texts live in: for tests, and
// wherever a translation is small.
struct CollectedRows {
    std::vector<TranslationRow> rows;
    TextArena arena;
};
CollectedRows Collect(const std::function<void(TextArena& arena, const RowSink& sink)>& parse);

// The label as translation formats show it: the label text, or the hash's fallback text when
// the label is not valid UTF-8 or holds a NUL byte, which text formats cannot carry.
std::string_view ShownLabel(std::string_view label, std::uint32_t hash,
                            std::array<char, 10>& fallback);

// The hash's fallback label text, "0x" and eight hex digits, written into fallback.
std::string_view FallbackLabel(std::uint32_t hash, std::array<char, 10>& fallback);

// "<table name>:<index>", the location of an entry in csv and po files.
void AppendLocation(std::string& out, std::string_view tableName, std::uint32_t index);
// The index after the last ':' of a location; nothing when there is none or it is no number.
std::optional<std::uint32_t> LocationIndex(std::string_view location);

// Eight uppercase hex digits; and back, with an optional "0x" in front.
void AppendHash(std::string& out, std::uint32_t hash);
std::optional<std::uint32_t> ParseHash(std::string_view text);

// A table name fit for a UTF-8 file and a comment line: bytes that are not valid UTF-8, and
// control characters (a line feed would end a PO reference), become '?'.
std::string Utf8TableName(std::string_view name);
