#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The list's rows, stored compactly: their bytes in large blocks, two slices per row.
class RowStore {
  public:
    void Clear();  // releases every block
    void Append(std::string_view label, std::string_view text);
    // The new caption is stored anew and the row repointed; the old bytes stay until Clear.
    void SetLabel(std::size_t row, std::string_view label);

    std::size_t Count() const { return rows_.size(); }
    std::string_view Label(std::size_t row) const { return rows_[row].label; }
    std::string_view Text(std::size_t row) const { return rows_[row].text; }

  private:
    struct Row {
        std::string_view label;
        std::string_view text;
    };
    std::string_view Keep(std::string_view bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the unused tail of the newest shared block
    std::size_t freeSize_ = 0;
    std::vector<Row> rows_;
};
