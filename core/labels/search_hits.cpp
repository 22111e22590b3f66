#include "search_hits.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace {

LabelHashHits United(LabelHashHits a, LabelHashHits b, std::size_t max_per_hash) {
    LabelHashHits united{a.hash, a.hits + b.hits, {}, a.more || b.more};
    std::set_union(std::make_move_iterator(a.names.begin()), std::make_move_iterator(a.names.end()),
                   std::make_move_iterator(b.names.begin()), std::make_move_iterator(b.names.end()),
                   std::back_inserter(united.names));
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
