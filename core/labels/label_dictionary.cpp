/*
 * Loads a list of label names, indexes it by hash and answers lookups from it. Loading empties the
 * index, so BuildIndex has to follow before Lookup can find a name. Building with a view gives it
 * a turn after each line; building without one may divide the lines among threads. Either way a
 * hash leads to its earliest line, and the last line is left out.
 */
#include "label_dictionary.h"

#include <vector>

#include "conversion_view.h"
#include "label_hash.h"
#include "parallel_parts.h"
#include "zelt_error.h"

void LabelDictionary::Load(const std::string& path, LockMode lock) {
    // Emptied first, so that a load that throws leaves neither old names under the new path nor an
    // index into lines that are gone.
    names_ = LabelNames();
    index_.Clear();
    path_ = path;
    names_ = LabelNames::FromFile(path, lock);
}

void LabelDictionary::LoadBytes(std::string_view bytes, const std::string& path) {
    names_ = LabelNames();
    index_.Clear();
    path_ = path;
    names_ = LabelNames(bytes, path);
}

template <typename Turn>
void LabelDictionary::Index(Turn&& turn) {
    index_.Clear();
    if (names_.Count() == 0) {
        throw ZeltError::Of(ErrorKind::EmptyLabelList, path_);
    }
    const std::size_t indexed = names_.Count() - 1;
    index_.Reserve(indexed);
    // Hashes run a few lines ahead of the inserts, so each slot is near when it is needed.
    constexpr std::size_t kAhead = 8;
    std::array<std::uint32_t, kAhead> ahead{};
    for (std::size_t i = 0; i < kAhead && i < indexed; ++i) {
        ahead[i] = HashLabel(names_.Line(i));
        index_.Prefetch(ahead[i]);
    }
    for (std::size_t i = 0; i < indexed; ++i) {
        const std::uint32_t hash = ahead[i % kAhead];
        if (i + kAhead < indexed) {
            ahead[i % kAhead] = HashLabel(names_.Line(i + kAhead));
            index_.Prefetch(ahead[i % kAhead]);
        }
        index_.Insert(hash, static_cast<std::uint32_t>(i));
        turn();
    }
}

void LabelDictionary::BuildIndex(ConversionView& view) {
    const std::string savedTitle = view.Title();
    view.SetTitle(savedTitle + " [Please, Wait!]");
    try {
        Index([&view] { view.ProcessMessages(); });
    } catch (...) {
        // The empty-list error passes through here as well, so the title comes back before the
        // caller sees it.
        view.SetTitle(savedTitle);
        throw;
    }
    view.SetTitle(savedTitle);
}

void LabelDictionary::BuildIndex() {
    index_.Clear();
    const std::size_t indexed = names_.Count() == 0 ? 0 : names_.Count() - 1;
    const unsigned parts = PartsFor(indexed, 1 << 16);
    if (parts == 1) return Index([] {});
    // Without a view to turn, the lines are hashed and inserted by several threads at once;
    // the earliest line of a hash wins whatever the order, so the index is the same.
    index_.Reserve(indexed);
    std::vector<std::size_t> taken(parts);
    RunParts(parts, [&](unsigned part) {
        // Each part ends where the next begins, so no line is missed or taken twice: 10 lines in 3
        // parts give 0-3, 3-6 and 6-10, ends excluded.
        const std::size_t begin = indexed * part / parts, end = indexed * (part + 1) / parts;
        constexpr std::size_t kAhead = 8;
        std::array<std::uint32_t, kAhead> ahead{};
        for (std::size_t i = begin; i < begin + kAhead && i < end; ++i) {
            ahead[i % kAhead] = HashLabel(names_.Line(i));
            index_.Prefetch(ahead[i % kAhead]);
        }
        std::size_t took = 0;  // counted here, not in taken, which the parts share a line of
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t hash = ahead[i % kAhead];
            if (i + kAhead < end) {
                ahead[i % kAhead] = HashLabel(names_.Line(i + kAhead));
                index_.Prefetch(ahead[i % kAhead]);
            }
            took += index_.InsertShared(hash, static_cast<std::uint32_t>(i));
        }
        taken[part] = took;
    });
    std::size_t size = 0;
    for (const std::size_t count : taken) size += count;
    // The size is set once from the sum of the parts' counts, so the threads need no shared
    // counter.
    index_.SetSize(size);
}

LabelDictionary LabelDictionary::FromFile(const std::string& path) {
    LabelDictionary dictionary;
    dictionary.Load(path);
    dictionary.BuildIndex();
    return dictionary;
}

// The result points into the loaded names or into fallback, so it must not be used after another
// load or once fallback is gone.
std::string_view LabelDictionary::Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const {
    const std::uint32_t line = index_.Find(hash);
    if (line != LabelIndex::kNone) return names_.Line(line);
    fallback[0] = '0';
    fallback[1] = 'x';
    WriteHexDigits(hash, fallback.data() + 2);
    return {fallback.data(), fallback.size()};
}

void LabelDictionary::PrefetchLine(std::uint32_t hash, bool bytes) const {
    const std::uint32_t line = index_.Find(hash);
    // A hash without a line needs no hint, as its fallback text is made from the hash alone.
    if (line == LabelIndex::kNone) return;
    if (bytes)
        names_.PrefetchBytes(line);
    else
        names_.PrefetchSlice(line);
}
