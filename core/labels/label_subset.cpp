/*
 * Picks out the lines of a list whose hashes are wanted and copies only those. The constructor
 * cuts the list at line starts into slices, and each slice's finds go to an element of their own,
 * so the threads need no lock. Once all are joined, the finds are gathered, the list's last line
 * is dropped and the earliest line of each hash is stored in hash order, which the binary search
 * in Lookup relies on.
 */
#include "label_subset.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "hash_set.h"
#include "label_hash.h"
#include "text_lines.h"
#include "zelt_error.h"

namespace {

// What one slice of the list found: the earliest place of each wanted hash in it, and where its
// last line begins.
struct SliceFinds {
    // A hash shared by several lines is entered once for each of them; the constructor drops the
    // later ones.
    std::vector<std::pair<std::uint32_t, std::size_t>> hits;  // (hash, line start), in order
    // Stays npos when no line begins in the slice, as when one long line runs across it.
    std::size_t lastLine = std::string_view::npos;
};

// begin has to be a line start, and end a line start or the list's end, or a line would be hashed
// in part or by two slices.
SliceFinds SplitAndHash(std::string_view list, std::size_t begin, std::size_t end,
                        const HashSet& wanted) {
    SliceFinds finds;
    for (std::size_t at = begin; at < end;) {
        const std::size_t stop = LineEnd(list.data(), at, list.size());
        const std::uint32_t hash = HashLabel(list.substr(at, stop - at));
        if (wanted.Contains(hash)) finds.hits.emplace_back(hash, at);
        finds.lastLine = at;
        at = AfterLineEnd(list.data(), stop, list.size());
    }
    return finds;
}

std::string_view LineAt(std::string_view list, std::size_t at) {
    return list.substr(at, LineEnd(list.data(), at, list.size()) - at);
}

}  // namespace

LabelSubset::LabelSubset(std::string_view list, std::vector<std::uint32_t> hashes, unsigned threads,
                         const std::string& path, std::size_t sliceBytes) {
    if (const void* nul = list.empty() ? nullptr : std::memchr(list.data(), 0, list.size()))
        list =
            list.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - list.data()));
    // Tested after the cut at the NUL, so a list that begins with one counts as empty, and before
    // the hashes are looked at, so it is refused even when none are wanted.
    if (list.empty()) throw ZeltError::Of(ErrorKind::EmptyLabelList, path);
    if (list.size() > std::numeric_limits<std::uint32_t>::max())
        throw ZeltError::Of(ErrorKind::LabelListTooLarge, path);
    const HashSet wanted(std::move(hashes));
    if (wanted.Empty()) return;

    // Each slice takes the lines that begin in it.
    const std::size_t slices = std::max<std::size_t>(
        1, std::min<std::size_t>(threads, list.size() / std::max<std::size_t>(1, sliceBytes)));
    // Slice s is [starts[s], starts[s + 1]), so one more entry holds the list's end. A list of 1.5
    // MiB with 8 threads and the default slice size makes three slices.
    std::vector<std::size_t> starts(slices + 1, list.size());
    starts[0] = 0;
    for (std::size_t s = 1; s < slices; ++s) {
        std::size_t at = std::max(list.size() * s / slices, starts[s - 1] + 1);
        while (at < list.size() && !BeginsLine(list.data(), at)) ++at;
        // Once a long line pushes a cut to the list's end, the slices after it are empty.
        starts[s] = std::min(at, list.size());
    }
    std::vector<SliceFinds> finds(slices);
    const auto split = [&](std::size_t s) {
        finds[s] = SplitAndHash(list, starts[s], starts[s + 1], wanted);
    };
    std::vector<std::thread> pool;
    pool.reserve(slices);
    std::size_t started = 1;
    // Slices whose thread the system refuses (a limit on tasks) are split on this thread.
    try {
        for (; started < slices; ++started) pool.emplace_back(split, started);
    } catch (const std::system_error&) {
    }
    split(0);
    // started stopped at the first slice whose thread was refused, so the slices from there on are
    // still to do.
    for (std::size_t s = started; s < slices; ++s) split(s);
    for (std::thread& thread : pool) thread.join();

    // The last line is never a name; of the others, the earliest of each hash counts.
    std::size_t lastLine = 0;
    for (const SliceFinds& slice : finds)
        if (slice.lastLine != std::string_view::npos) lastLine = slice.lastLine;
    std::vector<std::pair<std::uint32_t, std::size_t>> hits;
    for (const SliceFinds& slice : finds)
        for (const auto& hit : slice.hits)
            if (hit.second != lastLine) hits.push_back(hit);
    // Pairs sort by hash, then by place: (7, 40) comes before (7, 90), so the loop below keeps the
    // line at 40.
    std::sort(hits.begin(), hits.end());
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (i == 0 || hits[i].first != hits[i - 1].first)
            lines_.emplace_back(hits[i].first, std::string(LineAt(list, hits[i].second)));
}

// The view points into this object or into fallback, and must not outlive the one it came from.
std::string_view LabelSubset::Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), hash,
                                     [](const std::pair<std::uint32_t, std::string>& line,
                                        std::uint32_t h) { return line.first < h; });
    if (at != lines_.end() && at->first == hash) return at->second;
    fallback[0] = '0';
    fallback[1] = 'x';
    WriteHexDigits(hash, fallback.data() + 2);
    return {fallback.data(), fallback.size()};
}
