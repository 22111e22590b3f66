// ParseLabelPattern on arbitrary text: no crash, and an error names a position inside the
// text. A pattern that parses keeps its count through the search plan; a small one enumerates
// exactly its count, and the search finds what the plain loop finds. The first byte picks
// the thread count and the split; the rest is the pattern.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "label_hash.h"
#include "label_pattern.h"
#include "label_search.h"
#include "reference_labels.h"
#include "search_plan.h"

namespace {

constexpr std::uint64_t kSearchUpTo = 4096;

const std::vector<WordList>& Lists() {
    static const std::vector<WordList> lists = {WordList::Of("names", {"Bob", "al", "ZED", "al"}),
                                                WordList::Of("x", {"", "{", "?l"})};
    return lists;
}

void CheckSearch(const LabelPattern& pattern, std::uint8_t control, std::string_view text) {
    const std::vector<std::string> names = reference::Candidates(pattern);
    if (names.size() != pattern.Count()) std::abort();
    const std::vector<std::uint32_t> targets = {
        HashLabel(names.front()), HashLabel(names[names.size() / 2]), HashLabel(names.back()),
        HashLabel(text), 0x12345678u};
    LabelSearchOptions options;
    options.threads = 1 + (control & 3);
    if (((control >> 2) & 7) != 7) options.tail_slots = (control >> 2) & 7;
    options.max_per_hash = control >> 5;
    const LabelSearchResult result = SearchLabels(pattern, targets, options);
    const auto plain = reference::Search(pattern, targets);
    if (result.candidates != pattern.Count() || result.stopped) std::abort();
    if (result.hashes.size() != plain.size()) std::abort();
    auto expected = plain.begin();
    for (const LabelHashHits& hits : result.hashes) {
        const auto& [hash, want] = *expected++;
        if (hits.hash != hash || hits.hits != want.hits) std::abort();
        const std::size_t limit = options.max_per_hash;
        const std::size_t kept =
            limit == 0 ? want.names.size() : std::min(limit, want.names.size());
        if (hits.names.size() != kept || hits.more != (kept < want.names.size())) std::abort();
        if (!std::equal(hits.names.begin(), hits.names.end(), want.names.begin())) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ParsedLabelPattern parsed = ParseLabelPattern(text, Lists());
    if (parsed.error) {
        if (parsed.error->position < 1 ||
            parsed.error->position > std::max<std::size_t>(1, text.size()))
            std::abort();
        return 0;
    }
    const std::uint64_t count = parsed.pattern.Count();
    if (count == 0) std::abort();
    const LabelSearchPlan plan = PlanLabelSearch(parsed.pattern, 5);
    if (SaturatingProduct(plan.prefixes, plan.tails) != count) std::abort();
    if (count <= kSearchUpTo) CheckSearch(parsed.pattern, data[0], text);
    return 0;
}
