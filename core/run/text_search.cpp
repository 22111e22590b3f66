#include "text_search.h"

#include <re2/re2.h>

#include <cstdint>
#include <vector>

#include "utf8.h"
#include "zelt_error.h"

namespace {

RE2::Options CompileOptions(SearchOptions options) {
    RE2::Options compile;
    compile.set_encoding(RE2::Options::EncodingUTF8);
    compile.set_literal(options.literal);
    compile.set_case_sensitive(!options.ignoreCase);
    compile.set_dot_nl(true);
    compile.set_never_capture(true);
    compile.set_log_errors(false);
    // RE2's default 8 MiB fills with the states of patterns such as \pL{30}, and it then
    // matches with its NFA, ten times slower.
    compile.set_max_mem(std::int64_t{32} << 20);
    return compile;
}

// The offset of the first byte of pattern that does not begin a valid UTF-8 sequence.
std::size_t FirstInvalidUtf8(std::string_view pattern) {
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t length = ValidUtf8SequenceLength(p + at, pattern.size() - at);
        if (length == 0) return at;
        at += length;
    }
    return at;
}

bool FailsWith(std::string_view pattern, SearchOptions options, RE2::ErrorCode code,
               const std::string* arg) {
    const RE2 regex(re2::StringPiece(pattern.data(), pattern.size()), CompileOptions(options));
    return regex.error_code() == code && (arg == nullptr || regex.error_arg() == *arg);
}

// The earliest of the candidate places (ascending) whose prefix, cut right after it, already
// fails with code (and arg, when given). The parser reads from the left and stops at the first
// problem, so every prefix that reaches past the problem fails the same way and none that ends
// before it does: the first such place is found by halving.
std::optional<std::size_t> FirstFailing(std::string_view pattern, SearchOptions options,
                                        const std::vector<std::size_t>& places,
                                        std::size_t pieceSize, RE2::ErrorCode code,
                                        const std::string* arg) {
    std::size_t low = 0;
    std::size_t high = places.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (FailsWith(pattern.substr(0, places[middle] + pieceSize), options, code, arg))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == places.size()) return std::nullopt;
    return places[low];
}

std::vector<std::size_t> Occurrences(std::string_view pattern, std::string_view piece) {
    std::vector<std::size_t> places;
    for (std::size_t at = pattern.find(piece); at != std::string_view::npos;
         at = pattern.find(piece, at + 1))
        places.push_back(at);
    return places;
}

// RE2 names the piece of the pattern that is wrong, but not where it stands.
std::optional<std::size_t> LocateProblem(std::string_view pattern, SearchOptions options,
                                         const RE2& regex) {
    const RE2::ErrorCode code = regex.error_code();
    const std::string& arg = regex.error_arg();
    switch (code) {
        case RE2::ErrorBadUTF8:
            return FirstInvalidUtf8(pattern);
        case RE2::ErrorTrailingBackslash:
            return pattern.size() - 1;
        case RE2::ErrorMissingParen:
            return pattern.size();
        case RE2::ErrorMissingBracket:
            // The piece runs from the unclosed '[' to the end.
            if (arg.size() <= pattern.size() && pattern.substr(pattern.size() - arg.size()) == arg)
                return pattern.size() - arg.size();
            break;
        case RE2::ErrorUnexpectedParen:
            // The piece is the whole pattern; the culprit is one of its ')'.
            return FirstFailing(pattern, options, Occurrences(pattern, ")"), 1, code, nullptr);
        default:
            if (arg.empty()) return std::nullopt;
            if (auto at = FirstFailing(pattern, options, Occurrences(pattern, arg), arg.size(),
                                       code, &arg))
                return at;
            break;
    }
    const std::size_t first = arg.empty() ? std::string_view::npos : pattern.find(arg);
    if (first == std::string_view::npos) return std::nullopt;
    return first;
}

// The number of UTF-8 characters in bytes; a byte outside a valid sequence counts as one.
std::size_t CharacterCount(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t count = 0;
    for (std::size_t at = 0; at < bytes.size(); ++count) {
        const std::size_t length = ValidUtf8SequenceLength(p + at, bytes.size() - at);
        at += length == 0 ? 1 : length;
    }
    return count;
}

// The text with control characters and bytes outside valid UTF-8 as \xHH, so that a message
// stays on one line and shows what was typed.
std::string WithoutControls(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = p[at];
        const std::size_t length = ValidUtf8SequenceLength(p + at, text.size() - at);
        if (length > 1 || (length == 1 && byte >= 0x20 && byte != 0x7F)) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        shown += "\\x";
        shown.push_back(kHex[byte >> 4]);
        shown.push_back(kHex[byte & 0xF]);
        ++at;
    }
    return shown;
}

}  // namespace

std::optional<PatternProblem> FindPatternProblem(std::string_view pattern, SearchOptions options) {
    // A case-sensitive literal is a byte search: any bytes will do.
    if (options.literal && !options.ignoreCase) return std::nullopt;
    const RE2 regex(re2::StringPiece(pattern.data(), pattern.size()), CompileOptions(options));
    if (regex.ok()) return std::nullopt;
    return PatternProblem{LocateProblem(pattern, options, regex), regex.error()};
}

std::string PatternProblemText(std::string_view pattern, const PatternProblem& problem) {
    std::string text = "pattern '" + WithoutControls(pattern) + "'";
    if (problem.offset) {
        if (*problem.offset >= pattern.size())
            text += " at the end";
        else
            text += " at character " +
                    std::to_string(CharacterCount(pattern.substr(0, *problem.offset)) + 1);
    }
    return text + ": " + WithoutControls(problem.reason);
}

TextSearch::TextSearch(std::string_view pattern, SearchOptions options)
    : pattern_(pattern), options_(options) {
    if (options.literal && !options.ignoreCase) return;
    regex_ = std::make_unique<RE2>(re2::StringPiece(pattern_.data(), pattern_.size()),
                                   CompileOptions(options));
    if (!regex_->ok())
        throw ZeltError::Bad(
            "", PatternProblemText(pattern_,
                                   {LocateProblem(pattern_, options, *regex_), regex_->error()}));
}

TextSearch::TextSearch(const TextSearch& other) : TextSearch(other.pattern_, other.options_) {}

TextSearch::~TextSearch() = default;

bool TextSearch::Matches(std::string_view text) const {
    if (regex_) return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *regex_);
    return text.find(pattern_) != std::string_view::npos;
}
