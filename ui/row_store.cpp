#include "row_store.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kOwnBlockFrom = kBlockSize / 4;  // larger rows get a block of their own
constexpr std::size_t kCompactLimit = std::numeric_limits<std::uint32_t>::max();
constexpr char kNoBytes[1] = {};

}  // namespace

void RowStore::Clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    repointed_.clear();
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_ = nullptr;
    freeSize_ = 0;
}

char* RowStore::Allocate(std::size_t size) {
    if (size >= kOwnBlockFrom)
        return blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
    if (size > freeSize_) {
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockSize)).get();
        freeSize_ = kBlockSize;
    }
    char* at = free_;
    free_ += size;
    freeSize_ -= size;
    return at;
}

std::string_view RowStore::Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    char* at = Allocate(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    return {at, bytes.size()};
}

void RowStore::Append(std::string_view label, std::string_view text) {
    if (label.size() > kCompactLimit || text.size() > kCompactLimit) {
        const Slices kept{Keep(label), Keep(text)};
        rows_.push_back({nullptr, 0, 0});
        repointed_[rows_.size() - 1] = kept;
        return;
    }
    const std::size_t size = label.size() + text.size();
    char* at = size == 0 ? const_cast<char*>(kNoBytes) : Allocate(size);
    if (!label.empty()) std::memcpy(at, label.data(), label.size());
    if (!text.empty()) std::memcpy(at + label.size(), text.data(), text.size());
    rows_.push_back(
        {at, static_cast<std::uint32_t>(label.size()), static_cast<std::uint32_t>(text.size())});
}

void RowStore::SetLabel(std::size_t row, std::string_view label) {
    const Slices kept{Keep(label), Text(row)};
    repointed_[row] = kept;
    rows_[row].bytes = nullptr;
}

std::string_view RowStore::Label(std::size_t row) const {
    const Row& r = rows_[row];
    return r.bytes != nullptr ? std::string_view(r.bytes, r.labelSize) : repointed_.at(row).label;
}

std::string_view RowStore::Text(std::size_t row) const {
    const Row& r = rows_[row];
    return r.bytes != nullptr ? std::string_view(r.bytes + r.labelSize, r.textSize)
                              : repointed_.at(row).text;
}
