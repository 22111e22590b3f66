/*
 * Parses a JSON array of translation objects straight from its bytes and passes one row per object
 * to a sink. Read walks the array, Object takes the members it knows, and Skip checks and drops
 * the others, so files with extra members still load. The methods share pos_ and line_: each
 * starts at its first byte and leaves pos_ just after what it consumed. For work in parts, the
 * bytes are cut between objects, and Read is told which of the two brackets its piece holds.
 */
#include "json_reader.h"

#include <charconv>
#include <optional>

#include "utf8.h"
#include "zelt_error.h"

namespace {

constexpr int kDeepest = 64;  // nesting beyond this in skipped values is refused, not recursed

// Expects a code up to 0x10FFFF that is no surrogate, which Escape ensures. For example, 0xE9
// takes two bytes: 0xC0 | 3 is C3, and 0x80 | 0x29 is A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

class JsonReader {
  public:
    JsonReader(std::string_view bytes, const std::string& path, TextArena& arena,
               const RowSink& sink)
        : bytes_(bytes), path_(path), arena_(arena), sink_(sink) {}

    // The whole array, or a piece of it: opens when the bytes begin with its '[' (else with an
    // object), closes when they end with its ']' (else just after the comma of an object).
    void Read(bool opens = true, bool closes = true) {
        // Skipped before the test for the end, so a file of nothing but white space is also
        // reported as empty.
        Space();
        if (opens) {
            if (pos_ >= bytes_.size()) Fail("the file is empty: expected a JSON array");
            Expect('[', "expected '[': a translation is an array of objects");
            Space();
        }
        // An empty array is accepted only where one call sees both brackets. A comma before the
        // ']' is refused, because the loop then expects another object.
        if (opens && closes && Peek() == ']') {
            ++pos_;
        } else {
            for (;;) {
                Space();
                Object();
                Space();
                if (Peek() == ',') {
                    ++pos_;
                    // The line end after the comma belongs to this piece and must be counted
                    // before returning, or the lines of later pieces would be off by one.
                    Space();
                    if (!closes && AtEnd()) return;
                    continue;
                }
                if (!closes) Fail("expected ',' after an object");
                Expect(']', "expected ',' or ']' after an object");
                break;
            }
        }
        Space();
        if (pos_ < bytes_.size()) Fail("text after the closing ']'");
    }
    std::uint64_t Line() const { return line_; }

  private:
    // For broken syntax, at the current line. FailAt leaves out the "does not parse" words and
    // takes the line, for errors in a value or in a whole object.
    [[noreturn]] void Fail(const std::string& what) const {
        throw ZeltError::BadAtLine(path_, line_, "does not parse: " + what);
    }
    [[noreturn]] void FailAt(std::uint64_t line, const std::string& what) const {
        throw ZeltError::BadAtLine(path_, line, what);
    }

    // The '\0' at the end matches no character the grammar looks for, so callers can compare
    // without testing for the end first.
    char Peek() const { return pos_ < bytes_.size() ? bytes_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

    void Expect(char c, const char* what) {
        if (AtEnd() || bytes_[pos_] != c) Fail(what);
        ++pos_;
    }

    void Space() {
        while (pos_ < bytes_.size()) {
            const char c = bytes_[pos_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    void Object() {
        // Kept because line_ has moved on by the time a missing index is noticed at the closing
        // brace.
        const std::uint64_t line = line_;
        Expect('{', "expected '{': each entry is an object");
        TranslationRow row;
        row.line = line;
        bool hasIndex = false;
        Space();
        if (Peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                Space();
                if (Peek() != '"') Fail("expected a member name in quotes");
                std::string_view name = String(key_);
                const std::string_view stable = name;
                Space();
                Expect(':', "expected ':' after a member name");
                Space();
                // A member given twice overwrites the first, so the last value counts. The order
                // of members does not matter.
                if (stable == "index") {
                    row.index = Index();
                    hasIndex = true;
                } else if (stable == "hash") {
                    row.hash = Hash();
                } else if (stable == "translation") {
                    row.translation = Translation();
                } else {
                    Skip(0);
                }
                Space();
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect('}', "expected ',' or '}' in an object");
                break;
            }
        }
        if (!hasIndex) FailAt(line, "an object without \"index\"");
        // The row goes out as soon as its object closes, so the sink already has the earlier rows
        // when a later object fails.
        sink_(row);
    }

    // A whole number from 0 to 4294967295 at pos_; complaint is the error when there is none.
    std::uint32_t WholeNumber(const char* complaint) {
        const std::size_t start = pos_;
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(bytes_.data() + pos_, bytes_.data() + bytes_.size(), value);
        // from_chars takes no sign for an unsigned type and reports overflow, so -1 and 4294967296
        // both end here.
        if (error != std::errc() || end == bytes_.data() + start) FailAt(line_, complaint);
        pos_ = static_cast<std::size_t>(end - bytes_.data());
        const char next = Peek();
        // from_chars stops at the first byte that is no digit, so 3.5 would otherwise be taken as
        // 3 with a confusing syntax error after it.
        if (next == '.' || next == 'e' || next == 'E') FailAt(line_, complaint);
        return value;
    }

    std::uint32_t Index() {
        return WholeNumber("\"index\" must be a whole number from 0 to 4294967295");
    }

    // The hash as the export writes it, 8 hex digits in a string, or as a number.
    std::uint32_t Hash() {
        static constexpr char kComplaint[] =
            "\"hash\" must be up to 8 hex digits in quotes, or a whole number from 0 to 4294967295";
        // Quotes decide the base: "10" is read as hex and means 16, while a bare 10 is decimal.
        if (Peek() == '"') {
            const std::string_view text = String(scratch_);
            if (const auto hash = ParseHash(text)) return *hash;
            FailAt(line_, kComplaint);
        }
        return WholeNumber(kComplaint);
    }

    std::string_view Translation() {
        // null gives the same empty translation as "". Trailing letters, as in nullx, fail in
        // Object, which expects ',' or '}' next.
        if (bytes_.substr(pos_, 4) == "null") {
            pos_ += 4;
            return {};
        }
        if (Peek() != '"') FailAt(line_, "\"translation\" must be a string or null");
        const std::string_view text = String(scratch_);
        if (text.find('\0') != std::string_view::npos)
            FailAt(line_, "the translation holds a NUL character");
        // A view into scratch_ would change with the next string read into it, even one that Skip
        // drops, so unescaped text moves to the arena. A view into the bytes needs no copy.
        return text.data() == scratch_.data() ? arena_.Keep(text) : text;
    }

    // A string at pos_: a view into the bytes when it has no escapes, else unescaped into out.
    std::string_view String(std::string& out) {
        ++pos_;
        const std::size_t start = pos_;
        // The common case without escapes ends at the closing quote and copies nothing. Raw line
        // breaks are refused here as control characters, so line_ stays right within a string.
        while (pos_ < bytes_.size() && bytes_[pos_] != '"' && bytes_[pos_] != '\\') {
            if (static_cast<unsigned char>(bytes_[pos_]) < 0x20)
                Fail("a control character inside a string must be escaped");
            ++pos_;
        }
        if (AtEnd()) Fail("a string that never ends");
        // Checking the stretches between escapes is enough: the bytes of a multi-byte character
        // are all 0x80 or above, so neither a quote nor a backslash can split a valid one.
        if (!IsValidUtf8(bytes_.substr(start, pos_ - start))) FailAt(line_, "not valid UTF-8");
        if (bytes_[pos_] == '"') {
            ++pos_;
            return bytes_.substr(start, pos_ - 1 - start);
        }
        out.assign(bytes_.substr(start, pos_ - start));
        // Starts at the backslash that ended the first stretch, so the first run is empty. For
        // a\nb, out holds a, gains the line feed, then b, and the closing quote ends the loop.
        while (!AtEnd() && bytes_[pos_] != '"') {
            const std::size_t run = pos_;
            while (pos_ < bytes_.size() && bytes_[pos_] != '"' && bytes_[pos_] != '\\') {
                if (static_cast<unsigned char>(bytes_[pos_]) < 0x20)
                    Fail("a control character inside a string must be escaped");
                ++pos_;
            }
            const std::string_view plain = bytes_.substr(run, pos_ - run);
            if (!IsValidUtf8(plain)) FailAt(line_, "not valid UTF-8");
            out.append(plain);
            if (AtEnd() || bytes_[pos_] == '"') break;
            Escape(out);
        }
        if (AtEnd()) Fail("a string that never ends");
        ++pos_;
        return out;
    }

    void Escape(std::string& out) {
        ++pos_;  // the backslash
        if (AtEnd()) Fail("a string that never ends");
        const char e = bytes_[pos_++];
        switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                return;
            case 'b':
                out.push_back('\b');
                return;
            case 'f':
                out.push_back('\f');
                return;
            case 'n':
                out.push_back('\n');
                return;
            case 'r':
                out.push_back('\r');
                return;
            case 't':
                out.push_back('\t');
                return;
            case 'u':
                break;
            default:
                Fail(std::string("unknown escape \\") + e);
        }
        std::uint32_t code = Hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (bytes_.substr(pos_, 2) != "\\u") Fail("a lone surrogate in \\u escapes");
            pos_ += 2;
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate in \\u escapes");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            Fail("a lone surrogate in \\u escapes");
        }
        AppendUtf8(out, code);
    }

    std::uint32_t Hex4() {
        std::uint32_t code = 0;
        const auto [end, error] = std::from_chars(
            bytes_.data() + pos_, bytes_.data() + std::min(pos_ + 4, bytes_.size()), code, 16);
        if (error != std::errc() || end != bytes_.data() + pos_ + 4)
            Fail("\\u must be followed by 4 hex digits");
        pos_ += 4;
        return code;
    }

    // Any value, read and dropped.
    void Skip(int depth) {
        // A member's own value has depth 0, so 64 is the last depth accepted. The limit bounds the
        // recursion, and with it the stack a file can use.
        if (depth > kDeepest) Fail("values nested too deeply");
        const char c = Peek();
        if (c == '"') {
            String(scratch_);
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            Space();
            if (Peek() == close) {
                ++pos_;
                return;
            }
            for (;;) {
                Space();
                if (c == '{') {
                    if (Peek() != '"') Fail("expected a member name in quotes");
                    String(scratch_);
                    Space();
                    Expect(':', "expected ':' after a member name");
                    Space();
                }
                // After a comma a value must follow, so [1,] fails here: the ']' reaches Number,
                // which finds no digit.
                Skip(depth + 1);
                Space();
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect(close, c == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
                return;
            }
        } else if (bytes_.substr(pos_, 4) == "null" || bytes_.substr(pos_, 4) == "true") {
            pos_ += 4;
        } else if (bytes_.substr(pos_, 5) == "false") {
            pos_ += 5;
        } else {
            Number();
        }
    }

    void Number() {
        const std::size_t start = pos_;
        if (Peek() == '-') ++pos_;
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected a value");
        // Gathers whatever could belong to a number and leaves the grammar to from_chars, which
        // must use all of it: for 1.2.3 it stops after 1.2, and the number is refused.
        while (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.' || Peek() == 'e' ||
               Peek() == 'E' || Peek() == '+' || Peek() == '-')
            ++pos_;
        double ignored = 0;
        const auto [end, error] =
            std::from_chars(bytes_.data() + start, bytes_.data() + pos_, ignored);
        // A number too large or too small for a double, such as 1e999, is still well formed, and
        // its value is dropped anyway.
        if (error != std::errc() && error != std::errc::result_out_of_range) Fail("a bad number");
        if (end != bytes_.data() + pos_) Fail("a bad number");
    }

    std::string_view bytes_;
    const std::string& path_;
    TextArena& arena_;
    // Held by reference, like path_ and arena_, so the reader must not outlive what it was given.
    const RowSink& sink_;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 1;  // counted from the bytes' start
    std::string key_;
    std::string scratch_;
};

}  // namespace

void ParseJsonTranslation(std::string_view bytes, const std::string& path, TextArena& arena,
                          const RowSink& sink) {
    JsonReader(WithoutBom(bytes), path, arena, sink).Read();
}

std::optional<LinesBefore> ParseJsonInParts(std::string_view bytes, const std::string& path,
                                            std::vector<TextArena>& arenas, const PartSink& sink) {
    bytes = WithoutBom(bytes);
    // Objects one a line, as the export writes them: a part begins at a '{' that starts a line
    // after "},". A string never holds a raw line break, so such a place is outside strings.
    const std::vector<std::string_view> pieces =
        CutIntoPieces(bytes, static_cast<unsigned>(arenas.size()), [&](std::size_t from) {
            const std::size_t at = bytes.find("},\n{", from);
            // Skips the brace, comma and line feed, so the piece before ends after its comma and
            // the next begins with '{', as Read expects. Without a match the cut falls at the end
            // of the bytes.
            return at == std::string_view::npos ? bytes.size() : at + 3;
        });
    return ReadPieces(pieces.size(), 0, [&](unsigned part) {
        const RowSink partSink = [&](const TranslationRow& row) { sink(part, row); };
        JsonReader reader(pieces[part], path, arenas[part], partSink);
        // The first piece holds the '[' and the last the ']'. A single piece holds both and is
        // read like a whole file.
        reader.Read(part == 0, part + 1 == pieces.size());
        return reader.Line() - 1;
    });
}
