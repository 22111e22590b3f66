#pragma once

// The line rule of the lists the tools read (label, word and hash lists), so that a list an
// editor saved with old Mac line ends reads the same in each: CR LF, a lone CR and a lone LF
// each end one line, and a line end at the very end opens no further line.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Where the line that begins at pos ends: at the first CR or LF from pos on, else at size.
// Inline, as are the others: lists of millions of lines are split with them.
inline std::size_t LineEnd(const char* bytes, std::size_t pos, std::size_t size) {
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: a byte of lf or cr is zero where the text has that byte. The
        // test for a zero byte flags a byte after a true zero falsely at times, never before
        // one, so the lowest flag is the first line-end byte.
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = kOnes << 7;
        for (; pos + 8 <= size; pos += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + pos, 8);
            const std::uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
            const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
            if (found != 0) return pos + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (pos < size && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
    return pos;
}

// Where the next line begins, past the line end (CR LF, CR or LF) at end.
inline std::size_t AfterLineEnd(const char* bytes, std::size_t end, std::size_t size) {
    if (end < size && bytes[end] == '\r') ++end;
    if (end < size && bytes[end] == '\n') ++end;
    return end;
}

// True when a line begins at pos (0 < pos < size): after an LF, or after a CR that no LF
// follows. It depends on the byte before alone, so parts of a list can be split apart.
inline bool BeginsLine(const char* bytes, std::size_t pos) {
    return bytes[pos - 1] == '\n' || (bytes[pos - 1] == '\r' && bytes[pos] != '\n');
}

// The lines of a text in order, without their line ends.
class TextLines {
  public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // The next line into line; false once none is left.
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = LineEnd(text_.data(), pos_, text_.size());
        line = text_.substr(pos_, end - pos_);
        pos_ = AfterLineEnd(text_.data(), end, text_.size());
        return true;
    }

    // How far the lines read so far reach, line ends included.
    std::size_t Consumed() const { return pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};
