#include "row_store.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kOwnBlockFrom = kBlockSize / 4;  // larger texts get a block of their own

}  // namespace

void RowStore::Clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_ = nullptr;
    freeSize_ = 0;
}

std::string_view RowStore::Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() >= kOwnBlockFrom) {
        auto& block = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(bytes.size()));
        std::memcpy(block.get(), bytes.data(), bytes.size());
        return {block.get(), bytes.size()};
    }
    if (bytes.size() > freeSize_) {
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockSize)).get();
        freeSize_ = kBlockSize;
    }
    char* at = free_;
    std::memcpy(at, bytes.data(), bytes.size());
    free_ += bytes.size();
    freeSize_ -= bytes.size();
    return {at, bytes.size()};
}

void RowStore::Append(std::string_view label, std::string_view text) {
    const std::string_view keptLabel = Keep(label);
    rows_.push_back({keptLabel, Keep(text)});
}

void RowStore::SetLabel(std::size_t row, std::string_view label) {
    rows_[row].label = Keep(label);
}
