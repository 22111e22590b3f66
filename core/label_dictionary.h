#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ConversionView;

// The label-name list: the file's bytes up to its first NUL, and its lines as slices of them.
// Lines keep their bytes exactly as stored; they are never decoded or trimmed.
class LabelNames {
  public:
    LabelNames() = default;
    explicit LabelNames(std::string bytes);  // splits by the list's line rules

    std::size_t Count() const { return lines_.size(); }
    std::string_view Line(std::size_t index) const;  // precondition: index < Count()
    // Cache hints for a later Line(index): its slice, then (once that is near) its bytes.
    void PrefetchSlice(std::size_t index) const;
    void PrefetchBytes(std::size_t index) const;

  private:
    struct Slice {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::string bytes_;
    std::vector<Slice> lines_;
};

// Splits list bytes into lines: the text ends at the first NUL; CR LF, a lone CR and a lone LF
// each end one line; a line end at the very end opens no further line.
std::vector<std::string_view> SplitLabelLines(std::string_view bytes);

// Reads the list file whole (shared lock, so no one writes it meanwhile) and splits it.
// Throws ZeltError "Cannot open file "<path>". <reason>".
LabelNames LoadLabelNames(const std::string& path);

// Maps a label hash to the earliest of lines 0 .. Count-2 that has it; the last line is
// never indexed. Open addressing over a power-of-two table, built in one pass.
class LabelIndex {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Clear();
    void Reserve(std::size_t lines);
    void Insert(std::uint32_t hash, std::uint32_t line);  // keeps an earlier line of that hash
    std::uint32_t Find(std::uint32_t hash) const;         // the line, or kNone
    void Prefetch(std::uint32_t hash) const;              // cache hint for a later Find
    std::size_t Size() const { return size_; }

  private:
    // Hash and line side by side, so a probe touches one cache line.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t line;  // kNone marks an empty slot
    };
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};

// Marks the view's title with " [Please, Wait!]" while it indexes lines 0 .. Count-2, giving the
// view one turn of message processing after every line, and puts the title back however it
// ends. A list without lines throws ZeltError "List index out of bounds (0)".
void BuildLabelIndex(const LabelNames& names, LabelIndex& index, ConversionView& view);

// The label text of a hash: the matching line as stored, else the fallback text "0x%0.8X",
// which is written into fallback (so the result stays valid while fallback lives).
std::string_view LookupLabel(const LabelIndex& index, const LabelNames& names, std::uint32_t hash,
                             std::array<char, 10>& fallback);
