#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LabelNames;

// The label texts of a few hashes, as LabelDictionary::Lookup gives them (the earliest line of a
// hash among every line but the last, else the fallback "0x%0.8X"), found by hashing the
// list's lines once on several threads instead of indexing every line: for front ends that
// name only the entries they report (matches, changes) out of large tables.
class LabelSubset {
  public:
    // names must outlive the subset. Throws ZeltError EmptyLabelList naming path for a list
    // without lines, as indexing it would.
    LabelSubset(const LabelNames& names, std::vector<std::uint32_t> hashes, unsigned threads,
                const std::string& path = {});

    // Valid for the hashes given; any other gets its fallback text.
    std::string_view Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const;

  private:
    const LabelNames& names_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lines_;  // (hash, line), by hash
};
