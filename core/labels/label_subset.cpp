#include "label_subset.h"

#include <algorithm>
#include <thread>

#include "hash_set.h"
#include "label_hash.h"
#include "label_names.h"
#include "zelt_error.h"

namespace {

// Lines fewer than this are hashed on the calling thread alone.
constexpr std::size_t kLinesPerThread = 1u << 15;

}  // namespace

LabelSubset::LabelSubset(const LabelNames& names, std::vector<std::uint32_t> hashes,
                         unsigned threads, const std::string& path)
    : names_(names) {
    if (names.Count() == 0) throw ZeltError::Of(ErrorKind::EmptyLabelList, path);
    const HashSet wanted(std::move(hashes));
    if (wanted.Empty()) return;
    // The last line is never a name.
    const std::size_t named = names.Count() - 1;
    const std::size_t slices =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, named / kLinesPerThread));
    // Each slice keeps the earliest line of every wanted hash it meets.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> found(slices);
    const auto hashSlice = [&](std::size_t s) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>>& hits = found[s];
        for (std::size_t line = named * s / slices; line < named * (s + 1) / slices; ++line) {
            const std::uint32_t hash = HashLabel(names.Line(line));
            if (wanted.Contains(hash)) hits.emplace_back(hash, static_cast<std::uint32_t>(line));
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t s = 1; s < slices; ++s) pool.emplace_back(hashSlice, s);
    hashSlice(0);
    for (std::thread& thread : pool) thread.join();
    for (const auto& hits : found) lines_.insert(lines_.end(), hits.begin(), hits.end());
    // By hash, and within a hash by line: the first of each hash is its earliest line.
    std::sort(lines_.begin(), lines_.end());
    lines_.erase(std::unique(lines_.begin(), lines_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 lines_.end());
}

std::string_view LabelSubset::Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), std::make_pair(hash, 0u));
    if (at != lines_.end() && at->first == hash) return names_.Line(at->second);
    fallback[0] = '0';
    fallback[1] = 'x';
    WriteHexDigits(hash, fallback.data() + 2);
    return {fallback.data(), fallback.size()};
}
