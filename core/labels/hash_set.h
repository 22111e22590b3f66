#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A set of label hashes that answers quickly for the many hashes it does not hold: a bitmap on
// mixed bits first (a quarter of a MiB, so it stays in cache), then the sorted hashes.
class HashSet {
  public:
    explicit HashSet(std::vector<std::uint32_t> hashes) : hashes_(std::move(hashes)) {
        std::sort(hashes_.begin(), hashes_.end());
        hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
        for (const std::uint32_t hash : hashes_) bits_[Bit(hash) / 64] |= 1ull << (Bit(hash) % 64);
    }

    bool Empty() const { return hashes_.empty(); }
    bool Contains(std::uint32_t hash) const {
        return (bits_[Bit(hash) / 64] >> (Bit(hash) % 64) & 1) != 0 &&
               std::binary_search(hashes_.begin(), hashes_.end(), hash);
    }
    const std::vector<std::uint32_t>& Sorted() const { return hashes_; }

  private:
    static constexpr int kBits = 21;
    static std::size_t Bit(std::uint32_t hash) {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }
    std::vector<std::uint32_t> hashes_;
    std::vector<std::uint64_t> bits_ = std::vector<std::uint64_t>((1u << kBits) / 64, 0);
};
