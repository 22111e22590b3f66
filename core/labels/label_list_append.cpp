#include "label_list_append.h"

#include <algorithm>

#include "label_hash.h"
#include "label_names.h"

namespace {

std::string_view FirstLineEnd(std::string_view list) {
    const std::size_t end = list.find_first_of("\r\n");
    if (end == std::string_view::npos) return "\r\n";
    if (list[end] == '\n') return "\n";
    return end + 1 < list.size() && list[end + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace

NamesToAppend ChooseNamesToAppend(std::span<const LabelHashHits> hits, const LabelNames& list) {
    // The lines the index reads: every one but the last.
    const std::size_t indexed = list.Count() == 0 ? 0 : list.Count() - 1;
    std::vector<std::uint32_t> listed(indexed);
    for (std::size_t i = 0; i < indexed; ++i) listed[i] = HashLabel(list.Line(i));
    std::sort(listed.begin(), listed.end());
    const bool lastIsName = list.Count() > 0 && !list.Line(list.Count() - 1).empty();
    const std::uint32_t lastHash = lastIsName ? HashLabel(list.Line(list.Count() - 1)) : 0;
    NamesToAppend chosen;
    for (const LabelHashHits& hit : hits) {
        if (hit.names.empty()) continue;
        if (hit.names.size() > 1 || hit.more) {
            ++chosen.ambiguous;
        } else if (std::binary_search(listed.begin(), listed.end(), hit.hash)) {
            ++chosen.known;
        } else if (lastIsName && hit.hash == lastHash) {
            ++chosen.known;
            chosen.indexLastLine = true;
        } else if (hit.names[0].find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            ++chosen.unstorable;
        } else {
            chosen.names.push_back(hit.names[0]);
        }
    }
    return chosen;
}

std::string ListWithNames(std::string_view list, std::span<const std::string> names) {
    const std::string_view end = FirstLineEnd(list);
    std::string text(list);
    const LabelNames lines{std::string(list)};
    if (lines.Count() > 0 && lines.Line(lines.Count() - 1).empty()) {
        // The empty last line is its line end alone, the last bytes of the list.
        text.resize(text.size() - (text.ends_with("\r\n") ? 2 : 1));
    } else if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r')) {
        text += end;
    }
    for (const std::string& name : names) {
        text += name;
        text += end;
    }
    // After a last line ended by a lone CR, an LF would join that CR into one CR LF line end,
    // and the closing empty line would not be there.
    if (text.ends_with('\r') && end == "\n")
        text += '\r';
    else
        text += end;
    return text;
}
