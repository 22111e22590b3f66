// List splitting, index build and lookup on arbitrary list bytes, against the literal
// token-string search. The input's last bytes double as extra hashes to look up.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_view.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "reference.h"
#include "zelt_error.h"

namespace {

// Above this many lines a stride thins the lookups. It is rounded down, so the number can exceed
// the limit: 191 lines give stride 1 and 191 lookups, 200 lines give stride 2 and 100.
constexpr std::size_t kMaxLookups = 96;

void CheckLookup(const LabelDictionary& labels, const std::string& tokens,
                 const std::vector<std::string_view>& lines, std::uint32_t hash) {
    // A fresh buffer for each lookup, so that no result can rest on what an earlier one left
    // there.
    std::array<char, 10> fallback{};
    if (labels.Lookup(hash, fallback) != reference::Lookup(tokens, lines, hash)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> expected = reference::SplitLines(bytes);

    LabelDictionary labels;
    labels.LoadBytes(std::string(bytes));
    const LabelNames& names = labels.Names();
    // The counts must agree before the lines are compared by index.
    if (names.Count() != expected.size()) std::abort();
    for (std::size_t k = 0; k < expected.size(); ++k)
        if (names.Line(k) != expected[k]) std::abort();

    NullConversionView view;
    view.SetTitle("Title");
    try {
        labels.BuildIndex(view);
    } catch (const ZeltError& error) {
        // A throw is accepted only for a list without lines, and only with this message.
        if (!expected.empty() || std::string_view(error.what()) != "List index out of bounds (0)")
            std::abort();
    }
    // Holds after a failed build too: the title must read as it did before.
    if (view.Title() != "Title") std::abort();
    // Past this point hashes is not empty, which hashes.back() needs.
    if (expected.empty()) return 0;

    std::vector<std::uint32_t> hashes;
    for (std::string_view line : expected) hashes.push_back(HashLabel(line));
    const std::string tokens = reference::TokenIndex(hashes);

    // Every line's hash when few, else the first, the last and a spread of the rest.
    const std::size_t stride = hashes.size() <= kMaxLookups ? 1 : hashes.size() / kMaxLookups;
    for (std::size_t k = 0; k < hashes.size(); k += stride)
        CheckLookup(labels, tokens, expected, hashes[k]);
    // The stride can step over the last line: with 200 lines it ends at index 198.
    CheckLookup(labels, tokens, expected, hashes.back());
    CheckLookup(labels, tokens, expected, 0);
    CheckLookup(labels, tokens, expected, LabelIndex::kNone);
    if (size >= 4) {
        std::uint32_t tail = 0;
        // The last four bytes, highest first: 12 34 56 78 looks up 0x12345678. The size test keeps
        // size - 4 from wrapping.
        for (std::size_t k = size - 4; k < size; ++k) tail = (tail << 8) | data[k];
        CheckLookup(labels, tokens, expected, tail);
    }
    return 0;
}
