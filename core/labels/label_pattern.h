#pragma once

// The pattern language of the label search. A pattern is literal text with placeholders and
// stands for every name made of one choice from each of its slots, in order:
//
//   text        itself; a backslash makes the next byte literal: \{ \} \? \| \\ (a backslash
//               at the very end is an error)
//   {w}         a word of the word lists; with several lists, a word of any of them
//   {w:NAME}    a word of the lists whose base name is NAME (the file name without folder
//               and extension)
//   {d}         one to four decimal digits, leading zeros included: 0 ... 9, 00 ... 9999
//               (11,110 choices); use {dN} or {A-B} for longer numbers
//   {dN}        exactly N decimal digits, N from 1 to 18, leading zeros included
//   {A-B}       every number from A to B in decimal, each bound at most 18 digits; a lower
//               bound written with a leading zero ({00-99}) pads every number to its width
//   ?l ?u ?d    a lower-case letter, an upper-case letter, a decimal digit
//   ?a          a letter of either case, a digit or an underscore (63 choices)
//   {x|y|z}     one of the alternatives, each literal text (escapes apply, no placeholders)
//
// A slot holds each of its strings once. The candidate count is the product of the slot
// sizes, saturating at the largest 64-bit value. Errors name the 1-based byte position where
// the fault begins: "unclosed brace at position 7".

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "string_pack.h"

// A word list as the pattern sees it: its base name and its words, which the slots of its
// placeholders share.
struct WordList {
    std::string name;
    std::shared_ptr<const StringPack> words;  // each word once, in the list's order

    // A list of the given words, for lists made in code.
    static WordList Of(std::string name, std::initializer_list<std::string_view> words);
};

// Room for one number of a number slot.
using NumberText = std::array<char, 20>;

// One slot: a finite set of byte strings, each reached by its index.
class LabelSlot {
  public:
    // The strings in order, each kept once (at its first place). Must not be empty.
    static LabelSlot FromStrings(std::span<const std::string_view> strings);
    static LabelSlot FromStrings(const std::vector<std::string>& strings);
    // The strings of pack, shared with it rather than copied. Must not be empty.
    static LabelSlot FromPack(std::shared_ptr<const StringPack> pack);
    // The numbers first..last, zero-padded to width digits (0: no padding).
    static LabelSlot FromNumbers(std::uint64_t first, std::uint64_t last, unsigned width);

    std::uint64_t Size() const { return numbers_ ? last_ - first_ + 1 : count_; }
    bool IsNumbers() const { return numbers_; }
    std::uint64_t First() const { return first_; }
    std::uint64_t Last() const { return last_; }
    unsigned Width() const { return width_; }
    std::size_t MaxLength() const { return max_length_; }

    // The string at index (< Size()). A number is written into scratch, which the view then
    // points into.
    std::string_view Element(std::uint64_t index, NumberText& scratch) const {
        if (numbers_) return WriteNumber(first_ + index, scratch);
        return {bytes_ + ends_[index], ends_[index + 1] - ends_[index]};
    }

  private:
    std::string_view WriteNumber(std::uint64_t value, NumberText& scratch) const;

    bool numbers_ = false;
    // The strings, shared by the copies of the slot (a search plan holds its own), and the
    // pack's bytes and ends for Element, which reads them for every candidate.
    std::shared_ptr<const StringPack> strings_;
    const char* bytes_ = nullptr;
    const std::size_t* ends_ = nullptr;
    std::uint64_t count_ = 0;
    std::uint64_t first_ = 0, last_ = 0;
    unsigned width_ = 0;
    std::size_t max_length_ = 0;
};

struct LabelPattern {
    std::vector<LabelSlot> slots;

    // The product of the slot sizes, saturated at UINT64_MAX.
    std::uint64_t Count() const;
};

struct LabelPatternError {
    std::size_t position;  // 1-based byte position in the pattern text
    std::string reason;    // "unclosed brace"

    std::string Message() const;  // "unclosed brace at position 7"
};

struct ParsedLabelPattern {
    LabelPattern pattern;  // meaningful when there is no error
    std::optional<LabelPatternError> error;
};

ParsedLabelPattern ParseLabelPattern(std::string_view text, std::span<const WordList> lists);

// a * b, saturated at UINT64_MAX.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b);
