/*
 * Joins two hash-sorted lists of hits in a single pass, as the merge step of a merge sort does.
 * MergeHashHits moves over entries found on one side only and hands a hash found on both to
 * United, which merges the sorted names in the same way and then applies the limit.
 */
#include "search_hits.h"

#include <string>
#include <utility>

#include "label_hash.h"

namespace {

LabelHashHits United(LabelHashHits a, LabelHashHits b, std::size_t max_per_hash) {
    LabelHashHits united{a.hash, a.hits + b.hits, {}, a.more || b.more};
    auto x = a.names.begin();
    auto y = b.names.begin();
    while (x != a.names.end() || y != b.names.end()) {
        if (y == b.names.end() || (x != a.names.end() && FoldedLess(*x, *y))) {
            united.names.push_back(std::move(*x++));
        } else if (x == a.names.end() || FoldedLess(*y, *x)) {
            united.names.push_back(std::move(*y++));
        } else {  // one name in two spellings: the greater, as each search keeps it
            united.names.push_back(std::move(*x < *y ? *y : *x));
            ++x;
            ++y;
        }
    }
    // The limit is applied after uniting, so that a name on both sides takes one place: with a
    // limit of 2, {a, c} and {b, c} unite to a, b, c, of which a and b stay and more is set.
    if (max_per_hash != 0 && united.names.size() > max_per_hash) {
        united.names.resize(max_per_hash);
        united.more = true;
    }
    return united;
}

}  // namespace

void MergeHashHits(std::vector<LabelHashHits>& into, std::vector<LabelHashHits> from,
                   std::size_t max_per_hash) {
    std::vector<LabelHashHits> merged;
    merged.reserve(into.size() + from.size());
    auto a = into.begin();
    auto b = from.begin();
    while (a != into.end() || b != from.end()) {
        if (b == from.end() || (a != into.end() && a->hash < b->hash)) {
            merged.push_back(std::move(*a++));
        } else if (a == into.end() || b->hash < a->hash) {
            merged.push_back(std::move(*b++));
        } else {
            merged.push_back(United(std::move(*a++), std::move(*b++), max_per_hash));
        }
    }
    into = std::move(merged);
}
