#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The label-name list: the file's bytes up to its first NUL, and its lines as slices of them.
// Lines keep their bytes exactly as stored; they are never decoded or trimmed. CR LF, a lone CR
// and a lone LF each end one line; a line end at the very end opens no further line.
class LabelNames {
  public:
    LabelNames() = default;
    // Splits by the list's line rules. Text beyond what 32-bit slices can address throws
    // ZeltError LabelListTooLarge naming path.
    explicit LabelNames(std::string bytes, const std::string& path = {});

    std::size_t Count() const { return lines_.size(); }
    std::string_view Line(std::size_t index) const;  // precondition: index < Count()
    // Cache hints for a later Line(index): its slice, then (once that is near) its bytes.
    void PrefetchSlice(std::size_t index) const { __builtin_prefetch(&lines_[index]); }
    void PrefetchBytes(std::size_t index) const {
        __builtin_prefetch(bytes_.data() + lines_[index].offset);
    }

  private:
    struct Slice {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::string bytes_;
    std::vector<Slice> lines_;
};
