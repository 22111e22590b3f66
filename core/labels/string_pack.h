#pragma once

// Byte strings stored back to back, each once: the words of a word list and the strings of a
// pattern's slots. A list of millions of words is held in one of these alone, which the slots
// of its placeholders share, so that its words are in memory once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "work_buffer.h"

class StringPack {
  public:
    std::size_t Size() const { return ends_.size() - 1; }
    std::size_t Bytes() const { return bytes_.size(); }  // of all the strings together
    std::size_t MaxLength() const { return max_length_; }
    std::string_view operator[](std::size_t index) const {
        return {bytes_.data() + ends_[index], ends_[index + 1] - ends_[index]};
    }
    // For a reader that keeps the two, as a slot does on its hot path.
    const char* Data() const { return bytes_.data(); }
    const std::size_t* Ends() const { return ends_.data(); }

  private:
    friend class StringPackBuilder;
    std::string bytes_;
    std::vector<std::size_t> ends_{0};  // string k is bytes_[ends_[k], ends_[k + 1])
    std::size_t max_length_ = 0;
};

// Gathers strings into a pack, each kept once, at its first place.
class StringPackBuilder {
  public:
    // Room for most strings of bytes bytes in all, taken up front: the pack never grows by a
    // copy of itself.
    StringPackBuilder(std::size_t most, std::size_t bytes);
    // The string is kept a moment before it is looked up: its bytes must stay until Take().
    // More strings than the constructor's most cost a copy of the table, not a hang.
    void Add(std::string_view string);
    StringPack Take();

  private:
    struct Pending {
        std::string_view string;
        std::uint64_t hash;
        std::size_t place;  // where its search in the table begins
    };
    // A table far larger than the caches costs a miss per lookup; the place of each string is
    // fetched this many strings ahead, so that the misses overlap.
    static constexpr std::size_t kAhead = 16;

    std::size_t Place(std::uint64_t hash) const;
    void Insert(const Pending& pending);
    void Grow();

    StringPack pack_;
    // The strings kept so far, by hash, with room for half as many again: a set of nodes would
    // take several times the bytes of a list of millions of words. Each entry is the index + 1
    // of a string above 24 bits of its hash, so that a probe seldom compares the bytes; 0: free.
    WorkBuffer<std::uint64_t> kept_;
    std::array<Pending, kAhead> pending_{};
    std::size_t added_ = 0;  // strings given to Add, the last kAhead of them still pending
};

// The strings, each once, at its first place.
StringPack PackStrings(std::span<const std::string_view> strings);
