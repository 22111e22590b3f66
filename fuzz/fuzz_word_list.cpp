// Word lists on arbitrary bytes, against the plain rule: the lines (CR LF, a lone CR or a lone
// LF end one; a UTF-8 byte-order mark at the start is no part of the first), blank ones left
// out, each word once at its first place. The same words are also packed by a builder told far
// fewer strings than it gets (the first byte says how many), so that its table must grow.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "string_pack.h"
#include "word_list.h"

namespace {

std::vector<std::string_view> PlainWords(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::string_view> words;
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const std::string_view line = bytes.substr(i, end - i);
        if (!line.empty() && seen.insert(line).second) words.push_back(line);
        i = end;
        if (i < bytes.size() && bytes[i] == '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
    return words;
}

void Expect(const StringPack& pack, const std::vector<std::string_view>& words) {
    if (pack.Size() != words.size()) std::abort();
    std::size_t longest = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (pack[k] != words[k]) std::abort();
        longest = std::max(longest, words[k].size());
    }
    if (pack.MaxLength() != longest) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> words = PlainWords(bytes);
    Expect(SplitWordList(bytes), words);

    // Every line again, repeats too, into a builder told of a few at most; it keeps each once.
    StringPackBuilder builder(size == 0 ? 0 : data[0] % 4, 0);
    std::set<std::string_view> seen;
    std::vector<std::string_view> packed;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        if (const std::string_view line = bytes.substr(i, end - i); !line.empty()) {
            builder.Add(line);
            if (seen.insert(line).second) packed.push_back(line);
        }
        i = end + 1;
    }
    Expect(builder.Take(), packed);
    return 0;
}
