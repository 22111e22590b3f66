// Arbitrary patterns, with each combination of -F and -i: one that does not compile has its
// place within the pattern and a message on one line; one that compiles matches the pattern's
// own bytes when it is a literal.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text_search.h"
#include "zelt_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view pattern(reinterpret_cast<const char*>(data), size);
    for (const bool literal : {false, true}) {
        for (const bool ignoreCase : {false, true}) {
            const SearchOptions options{literal, ignoreCase};
            const std::optional<PatternProblem> problem = FindPatternProblem(pattern, options);
            try {
                const TextSearch search(pattern, options);
                if (problem) std::abort();
                if (literal && !search.Matches(pattern)) std::abort();
                (void)search.Matches("Quit\r\nto desktop \xC3");
            } catch (const ZeltError& error) {
                if (!problem) std::abort();
                if (problem->offset && *problem->offset > pattern.size()) std::abort();
                const std::string text = PatternProblemText(pattern, *problem);
                if (text != error.facts().detail) std::abort();
                for (const char c : text)
                    if (static_cast<unsigned char>(c) < 0x20) std::abort();
            }
        }
    }
    return 0;
}
