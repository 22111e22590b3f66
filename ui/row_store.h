#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// The list's rows, stored compactly: each row's caption and text side by side in large blocks,
// and 16 bytes per row to find them. A row whose caption was edited is repointed through a
// small side table, as is a row too large for the compact form.
class RowStore {
  public:
    void Clear();  // releases every block
    void Append(std::string_view label, std::string_view text);
    // The new caption is stored anew and the row repointed; the old bytes stay until Clear.
    void SetLabel(std::size_t row, std::string_view label);

    std::size_t Count() const { return rows_.size(); }
    std::string_view Label(std::size_t row) const;
    std::string_view Text(std::size_t row) const;

  private:
    struct Row {
        const char* bytes;  // the caption, then the text; nullptr: see repointed_
        std::uint32_t labelSize;
        std::uint32_t textSize;
    };
    struct Slices {
        std::string_view label;
        std::string_view text;
    };
    char* Allocate(std::size_t size);
    std::string_view Keep(std::string_view bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the unused tail of the newest shared block
    std::size_t freeSize_ = 0;
    std::vector<Row> rows_;
    std::unordered_map<std::size_t, Slices> repointed_;
};
