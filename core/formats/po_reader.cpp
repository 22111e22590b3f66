#include "po_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "po_format.h"
#include "utf8.h"
#include "zelt_error.h"

namespace {

// True when one of the eight bytes of word is c.
bool HasByte(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (0x0101010101010101u * static_cast<unsigned char>(c));
    return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0;
}

// Loops, not find_first_not_of: that looks each byte up in the set with a call of its own.
std::string_view Trimmed(std::string_view s) {
    std::size_t first = 0, last = s.size();
    while (first < last && (s[first] == ' ' || s[first] == '\t')) ++first;
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t')) --last;
    return s.substr(first, last - first);
}

// The references on one '#:' line. Tools put several on a line, separated by blanks (msgcat,
// merging an entry of two files), and a table's file name may hold blanks too: so every word
// that ends in ":" and digits is one reference. A name between U+2068 and U+2069, as gettext
// writes one with blanks, is one word, whatever it holds.
std::size_t ReferenceCount(std::string_view body) {
    std::size_t count = 0;
    bool closeLeft = true;  // once none was found, none lies further on: each search is once
    for (std::size_t start = 0; start < body.size();) {
        std::size_t end = start;
        if (closeLeft && body.substr(start, kIsolateStart.size()) == kIsolateStart) {
            const std::size_t close = body.find(kIsolateEnd, start);
            closeLeft = close != std::string_view::npos;
            if (closeLeft) end = close + kIsolateEnd.size();
        }
        while (end < body.size() && body[end] != ' ' && body[end] != '\t') ++end;
        if (end > start && LocationIndex(body.substr(start, end - start))) ++count;
        start = end + 1;
    }
    return count;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The charset a header's Content-Type names, lower case; empty when it names none.
std::string HeaderCharset(std::string_view header) {
    std::string lower(header);
    for (char& c : lower) c = Lower(c);
    const std::size_t type = lower.find("content-type:");
    if (type == std::string::npos) return {};
    const std::size_t charset = lower.find("charset=", type);
    const std::size_t lineEnd = lower.find('\n', type);
    if (charset == std::string::npos || charset > lineEnd) return {};
    const std::size_t start = charset + 8;
    std::size_t end = start;
    while (end < lower.size() && lower[end] != '\n' && lower[end] != ';' && lower[end] != ' ')
        ++end;
    return lower.substr(start, end - start);
}

// One entry as it is read: the parts pack needs, and where each began.
struct PoEntry {
    std::uint64_t line = 0;  // where the entry began
    bool fuzzy = false;
    std::optional<std::uint32_t> hash;
    std::optional<std::uint32_t> index;
    std::uint64_t referenceLine = 0;
    std::size_t references = 0;
    bool hasContext = false;
    bool hasId = false;
    bool hasString = false;
    bool idEmpty = true;
    std::string_view translation;

    bool Started() const { return line != 0; }
};

enum class Part { None, Context, Id, String };

class PoReader {
  public:
    PoReader(std::string_view bytes, const std::string& path, TextArena& arena, const RowSink& sink)
        : bytes_(bytes), path_(path), arena_(arena), sink_(sink) {}

    // Reads every line; false when the bytes end inside an entry's comments, whose entry then
    // lies beyond them.
    bool Read() {
        std::size_t pos = 0;
        while (pos < bytes_.size()) {
            std::size_t end = bytes_.find('\n', pos);
            if (end == std::string_view::npos) end = bytes_.size();
            std::string_view text = bytes_.substr(pos, end - pos);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            ++line_;
            Line(text);
            pos = end + 1;
        }
        const bool clean = !entry_.Started() || entry_.hasId;
        Finish();
        return clean;
    }
    std::uint64_t Lines() const { return line_; }  // read so far, counted from the bytes' start
    bool SawEntry() const { return sawEntry_; }
    bool SawHeader() const { return sawHeader_; }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ZeltError::BadAtLine(path_, line_, what);
    }

    void Start() {
        if (!entry_.Started()) entry_.line = line_;
    }

    void Line(std::string_view text) {
        const std::string_view trimmed = Trimmed(text);
        if (!heldReference_.empty() && trimmed.substr(0, 2) != "#:") ReleaseHeldReference();
        if (trimmed.empty()) {
            if (entry_.hasString) Finish();
            return;
        }
        if (trimmed[0] == '#') return Comment(trimmed);
        if (trimmed[0] == '"') {
            if (part_ == Part::None) Fail("a quoted string must follow msgctxt, msgid or msgstr");
            return String(trimmed);
        }
        std::size_t space = 0;
        while (space < trimmed.size() && trimmed[space] != ' ' && trimmed[space] != '\t' &&
               trimmed[space] != '"')
            ++space;
        const std::string_view keyword = trimmed.substr(0, space);
        const std::string_view rest = Trimmed(trimmed.substr(space));
        if (keyword == "msgctxt" || keyword == "msgid") {
            if (entry_.hasString) Finish();
            if (entry_.hasId) Fail(std::string(keyword) + " after msgid: msgstr is missing");
            if (keyword == "msgctxt" && entry_.hasContext) Fail("a second msgctxt");
            Start();
            part_ = keyword == "msgctxt" ? Part::Context : Part::Id;
            (keyword == "msgctxt" ? entry_.hasContext : entry_.hasId) = true;
        } else if (keyword == "msgstr") {
            if (!entry_.hasId) Fail("msgstr without msgid");
            if (entry_.hasString) Fail("a second msgstr");
            entry_.hasString = true;
            part_ = Part::String;
        } else if (keyword == "msgid_plural" || keyword.substr(0, 7) == "msgstr[") {
            Fail("plural forms have no place in a string table");
        } else {
            Fail("bad syntax: expected msgctxt, msgid, msgstr, a quoted string or a comment");
        }
        if (rest.empty() || rest[0] != '"')
            Fail("a quoted string must follow " + std::string(keyword));
        pieces_ = 0;
        String(rest);
    }

    void Comment(std::string_view text) {
        if (text.substr(0, 2) == "#~") {
            // An obsolete entry: kept by tools, never used; comments before it are its own.
            if (entry_.hasId) {
                Finish();
            } else {
                entry_ = PoEntry{};
                source_.clear();
            }
            return;
        }
        if (entry_.hasString) Finish();
        if (entry_.hasId) Fail("msgstr is missing: the entry above ends without one");
        if (part_ != Part::None) Fail("a comment between msgctxt and msgid");
        Start();
        const std::string_view body = Trimmed(text.substr(std::min<std::size_t>(2, text.size())));
        if (text.substr(0, 2) == "#.") {
            if (body.substr(0, 5) == "hash ") {
                entry_.hash = ParseHash(Trimmed(body.substr(5)));
                if (!entry_.hash) Fail("bad hash comment: expected '#. hash 0x' and 8 hex digits");
            }
        } else if (text.substr(0, 2) == "#:") {
            ReferenceLine(body);
        } else if (text.substr(0, 2) == "#,") {
            for (std::size_t start = 0; start <= body.size();) {
                std::size_t comma = body.find(',', start);
                if (comma == std::string_view::npos) comma = body.size();
                if (Trimmed(body.substr(start, comma - start)) == "fuzzy") entry_.fuzzy = true;
                start = comma + 1;
            }
        }
    }

    // gettext wraps a long '#:' line at a blank, also at one inside a name between U+2068 and
    // U+2069, and reads the name on across the break: so a name left open is held for the next
    // '#:' line.
    void ReferenceLine(std::string_view body) {
        if (!heldReference_.empty()) return ContinueHeldReference(body);
        const std::size_t open = body.rfind(kIsolateStart);
        if (open != std::string_view::npos &&
            body.find(kIsolateEnd, open) == std::string_view::npos) {
            heldReference_.assign(body.substr(open));
            heldLine_ = line_;
            body = Trimmed(body.substr(0, open));
            if (body.empty()) return;
        }
        References(body, line_);
    }

    // The held name goes on with body. A line that neither opens nor closes a name is added
    // without searching the whole again, which a name never closed would make take time in the
    // square of its lines.
    void ContinueHeldReference(std::string_view body) {
        if (body.find(kIsolateStart) == std::string_view::npos &&
            body.find(kIsolateEnd) == std::string_view::npos) {
            heldReference_.push_back(' ');
            heldReference_.append(body);
            heldLine_ = line_;
            return;
        }
        std::string joined = std::move(heldReference_);
        heldReference_.clear();
        joined.push_back(' ');
        joined.append(body);
        ReferenceLine(joined);
    }

    // A name still open when the '#:' lines end is read as it stands.
    void ReleaseHeldReference() {
        const std::string held = std::move(heldReference_);
        heldReference_.clear();
        References(held, heldLine_);
    }

    void References(std::string_view body, std::uint64_t line) {
        entry_.references += std::max<std::size_t>(1, ReferenceCount(body));
        entry_.referenceLine = line;
        entry_.index = LocationIndex(body);
    }

    // One quoted string, whole on its line; appended to the part being read.
    void String(std::string_view text) {
        if (text.size() < 2 || text.back() != '"' || EndsEscaped(text))
            Fail("a quoted string must end with '\"' on its line");
        const std::string_view body = text.substr(1, text.size() - 2);
        // Only what goes into the table must be UTF-8; msgctxt and msgid are only read past.
        if (part_ == Part::String && !IsValidUtf8(body)) Fail("not valid UTF-8");
        if (part_ == Part::Id && !body.empty()) entry_.idEmpty = false;
        if (part_ != Part::String) {
            if (part_ == Part::Id && entry_.idEmpty && body.empty()) return;
            // Checked only, unless pack needs the msgid to tell that the entry is this table's.
            Unescape(body, part_ == Part::Id && !entry_.hash ? &source_ : nullptr);
            return;
        }
        // The common case, one plain string, is used in place; a quote or a NUL in it is
        // refused by Unescape as in any other string.
        const bool plain = body.find('\\') == std::string_view::npos &&
                           body.find('"') == std::string_view::npos &&
                           body.find('\0') == std::string_view::npos;
        if (pieces_++ == 0 && plain) {
            entry_.translation = body;
            translationOwned_ = false;
            return;
        }
        if (!translationOwned_) {
            value_.assign(entry_.translation);
            translationOwned_ = true;
        }
        Unescape(body, &value_);
        stringLine_ = line_;
    }

    // True when the closing quote is itself escaped (an odd run of backslashes before it).
    static bool EndsEscaped(std::string_view text) {
        std::size_t backslashes = 0;
        for (std::size_t i = text.size() - 1; i > 0 && text[i - 1] == '\\'; --i) ++backslashes;
        return backslashes % 2 == 1;
    }

    // Appends body with its escapes resolved to out, or only checks it when out is null.
    void Unescape(std::string_view body, std::string* out) const {
        const auto put = [out](char c) {
            if (out != nullptr) out->push_back(c);
        };
        for (std::size_t i = 0; i < body.size(); ++i) {
            std::size_t run = i;
            for (; run + 8 <= body.size(); run += 8) {  // eight bytes at a time while plain
                std::uint64_t word;
                std::memcpy(&word, body.data() + run, 8);
                if (HasByte(word, '"') || HasByte(word, '\\') || HasByte(word, '\0')) break;
            }
            while (run < body.size() && body[run] != '"' && body[run] != '\\' && body[run] != '\0')
                ++run;
            if (out != nullptr) out->append(body.substr(i, run - i));
            if (run == body.size()) return;
            i = run;
            // A table's texts end at a NUL, so a translation cannot hold one.
            if (body[i] == '\0') Fail("a NUL byte inside a string");
            if (body[i] == '"') Fail("a quote inside a string must be written \\\"");
            if (++i >= body.size()) Fail("a backslash ends the string");
            const char e = body[i];
            switch (e) {
                case 'n':
                    put('\n');
                    break;
                case 't':
                    put('\t');
                    break;
                case 'r':
                    put('\r');
                    break;
                case 'a':
                    put('\a');
                    break;
                case 'b':
                    put('\b');
                    break;
                case 'f':
                    put('\f');
                    break;
                case 'v':
                    put('\v');
                    break;
                case '\\':
                case '"':
                case '\'':
                case '?':
                    put(e);
                    break;
                default: {
                    unsigned value = 0;
                    std::size_t n = 0;
                    if (e >= '0' && e <= '7') {
                        for (; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n)
                            value = value * 8 + static_cast<unsigned>(body[i++] - '0');
                        if (value == 0 || value > 0xFF) Fail("an escape that is no text byte");
                    } else if (e == 'x') {
                        for (++i;
                             i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i]));
                             ++n, ++i) {
                            const char d = Lower(body[i]);
                            value = value * 16 +
                                    static_cast<unsigned>(d <= '9' ? d - '0' : d - 'a' + 10);
                        }
                        if (n == 0 || n > 2 || value == 0) Fail("bad \\x escape");
                    } else {
                        Fail(std::string("unknown escape \\") + e);
                    }
                    --i;
                    put(static_cast<char>(value));
                }
            }
        }
    }

    void Finish() {
        PoEntry entry = entry_;
        const bool owned = translationOwned_;
        entry_ = PoEntry{};
        const std::string_view source = entry.hash ? std::string_view() : arena_.Keep(source_);
        source_.clear();
        part_ = Part::None;
        translationOwned_ = false;
        if (!entry.hasId) return;  // comments alone, at the end or before an obsolete entry
        if (!entry.hasString) {
            line_ = entry.line;
            Fail("an entry without msgstr");
        }
        std::string_view translation = entry.translation;
        if (owned) {
            if (!IsValidUtf8(value_)) FailAt(stringLine_, "the msgstr is not valid UTF-8");
            translation = value_;
        }
        sawEntry_ = true;
        if (entry.idEmpty && !entry.hasContext) return Header(entry, translation);
        if (entry.references != 1 || !entry.index)
            FailAt(entry.references == 0 ? entry.line : entry.referenceLine,
                   entry.references > 1
                       ? "more than one '#:' reference: an entry stands for one table entry"
                       : "no '#: FILE:INDEX' reference naming the table entry");
        TranslationRow row;
        row.line = entry.line;
        row.index = *entry.index;
        row.hash = entry.hash;
        if (!entry.hash) row.source = source;
        row.fuzzy = entry.fuzzy;
        row.lineEndsLf = true;
        row.translation = owned && !translation.empty() ? arena_.Keep(translation) : translation;
        sink_(row);
    }

    void Header(const PoEntry& entry, std::string_view text) {
        if (sawHeader_) FailAt(entry.line, "a second header (msgid \"\")");
        sawHeader_ = true;
        const std::string charset = HeaderCharset(text);
        if (!charset.empty() && charset != "utf-8" && charset != "utf8")
            FailAt(entry.line, "the header states charset " + charset + ", not UTF-8");
    }

    [[noreturn]] void FailAt(std::uint64_t line, const std::string& what) const {
        throw ZeltError::BadAtLine(path_, line, what);
    }

    std::string_view bytes_;
    const std::string& path_;
    TextArena& arena_;
    std::string source_;         // the entry's msgid, kept only when no hash comment came before it
    std::string heldReference_;  // the start of a '#:' name that goes on on the next line
    std::uint64_t heldLine_ = 0;
    const RowSink& sink_;
    std::uint64_t line_ = 0;
    PoEntry entry_;
    Part part_ = Part::None;
    std::size_t pieces_ = 0;
    std::string value_;
    bool translationOwned_ = false;
    std::uint64_t stringLine_ = 0;
    bool sawEntry_ = false;
    bool sawHeader_ = false;
};

}  // namespace

void ParsePoTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                        const RowSink& sink) {
    bytes = WithoutBom(bytes);
    if (Trimmed(bytes).find_first_not_of("\r\n") == std::string_view::npos)
        throw ZeltError::BadAtLine(path, 1, "the file is empty: expected PO entries");
    PoReader reader(bytes, path, arena, sink);
    reader.Read();
    if (!reader.SawEntry())
        throw ZeltError::BadAtLine(path, 1, "no msgid in the file: not a PO file");
}

std::optional<LinesBefore> ParsePoInParts(std::string_view bytes, const std::string& path,
                                          std::vector<TextArena>& arenas, const PartSink& sink) {
    bytes = WithoutBom(bytes);
    // Entries end at a blank line: each part begins after one.
    const std::vector<std::string_view> pieces =
        CutIntoPieces(bytes, static_cast<unsigned>(arenas.size()), [&](std::size_t from) {
            for (std::size_t at = from; (at = bytes.find('\n', at)) != std::string_view::npos;) {
                ++at;
                std::size_t next = at;
                if (next < bytes.size() && bytes[next] == '\r') ++next;
                if (next < bytes.size() && bytes[next] == '\n') return next + 1;
            }
            return bytes.size();
        });
    std::vector<char> clean(pieces.size()), sawEntry(pieces.size()), sawHeader(pieces.size());
    std::optional<LinesBefore> read = ReadPieces(pieces.size(), 0, [&](unsigned part) {
        const RowSink partSink = [&](const TranslationRow& row) { sink(part, row); };
        PoReader reader(pieces[part], path, arenas[part], partSink);
        clean[part] = reader.Read();
        sawEntry[part] = reader.SawEntry();
        sawHeader[part] = reader.SawHeader();
        return reader.Lines();
    });
    if (!read) return std::nullopt;
    int headers = 0;
    bool any = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!clean[i]) return std::nullopt;
        headers += sawHeader[i];
        any = any || sawEntry[i];
    }
    if (headers > 1 || !any) return std::nullopt;
    return read;
}
