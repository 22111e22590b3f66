#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The list's rows, stored compactly: each row is one record in large shared blocks (its
// caption's and its text's sizes as variable-length numbers, then the caption, then the text),
// found through 8 bytes per row in fixed-size chunks, which grow without copying. A row whose
// caption is edited gets a new record; the old bytes stay until Clear.
class RowStore {
  public:
    void Clear();  // releases every block and chunk
    void Append(std::string_view label, std::string_view text);
    void SetLabel(std::size_t row, std::string_view label);

    std::size_t Count() const { return count_; }
    std::string_view Label(std::size_t row) const;
    std::string_view Text(std::size_t row) const;

  private:
    static constexpr std::size_t kChunkRows = std::size_t{1} << 16;

    const char* Keep(std::string_view label, std::string_view text);  // writes a record
    char* Allocate(std::size_t size);
    const char*& Record(std::size_t row) { return chunks_[row / kChunkRows][row % kChunkRows]; }
    const char* Record(std::size_t row) const {
        return chunks_[row / kChunkRows][row % kChunkRows];
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the unused tail of the newest shared block
    std::size_t freeSize_ = 0;
    std::vector<std::unique_ptr<const char*[]>> chunks_;
    std::size_t count_ = 0;
};
