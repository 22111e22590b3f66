#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The label texts of some hashes, as LabelDictionary::Lookup gives them for a list of these
// bytes: the earliest line of a hash among every line but the last, else the fallback
// "0x%0.8X". Found by one pass over the list's bytes on several threads that splits and hashes
// each line, instead of copying, splitting and indexing every line: for front ends that name
// only the entries they report (matches, changes) out of large tables. The lines follow the
// list's rules: the bytes up to the first NUL; CR LF, a lone CR and a lone LF each end a line;
// a line end at the very end opens no further line.
class LabelSubset {
  public:
    // Threads share the list in slices of at least sliceBytes. Throws ZeltError
    // EmptyLabelList naming path for a list without lines, as indexing it would. The lines
    // found are copied: list may go once the subset is made.
    LabelSubset(std::string_view list, std::vector<std::uint32_t> hashes, unsigned threads,
                const std::string& path = {}, std::size_t sliceBytes = kSliceBytes);

    // Below this a slice is not worth a thread.
    static constexpr std::size_t kSliceBytes = std::size_t{1} << 19;

    // Valid for the hashes given; any other gets its fallback text.
    std::string_view Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const;

  private:
    std::vector<std::pair<std::uint32_t, std::string>> lines_;  // (hash, line), by hash
};
