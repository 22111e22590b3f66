#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

// How a search pattern is read.
struct SearchOptions {
    bool literal = false;     // a plain string of bytes, not a regular expression
    bool ignoreCase = false;  // letters match in either case, by Unicode's case folding
};

// Why a pattern does not compile, and where: the byte offset in the pattern at which the
// problem lies (the pattern's size when something is missing at its end), if it is known.
struct PatternProblem {
    std::optional<std::size_t> offset;
    std::string reason;
};

// The problem of a pattern that does not compile, or nothing when it compiles.
std::optional<PatternProblem> FindPatternProblem(std::string_view pattern, SearchOptions options);

// "pattern 'P' at character N: reason", N counted from 1 in UTF-8 characters, "at the end"
// when something is missing there. P is the pattern as given, control characters and bytes
// outside valid UTF-8 as \xHH.
std::string PatternProblemText(std::string_view pattern, const PatternProblem& problem);

// A compiled search for one pattern. Regular expressions have RE2's syntax and take linear
// time whatever the pattern. A text is one subject: '.' also matches line breaks, '^' and '$'
// match at its start and end ("(?m)" makes them match at line breaks). Texts are searched as
// the bytes they are: their valid UTF-8 matches as characters, and so does, for '.' and negated
// classes, a three- or four-byte sequence that is overlong, a surrogate or above U+10FFFF (RE2
// decodes them so); any other byte matches only "\C".
// A literal without ignoreCase is a plain byte search. A compiled pattern keeps its matching
// cache behind a lock: threads that search at once each use a copy of their own.
class TextSearch {
  public:
    // Throws ZeltError BadInput with PatternProblemText when the pattern does not compile.
    TextSearch(std::string_view pattern, SearchOptions options);
    TextSearch(const TextSearch& other);
    TextSearch& operator=(const TextSearch&) = delete;
    ~TextSearch();

    bool Matches(std::string_view text) const;

  private:
    std::string pattern_;
    SearchOptions options_;
    std::unique_ptr<re2::RE2> regex_;  // none for a case-sensitive literal
};
