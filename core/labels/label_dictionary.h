#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "label_index.h"
#include "label_names.h"

class ConversionView;

// The label dictionary: the label-name list and its index by hash. Its owner keeps it as long
// as it likes (the window from one run to the next); every Load gives it a fresh list.
class LabelDictionary {
  public:
    // Reads the list file whole (shared lock, so no one writes it meanwhile, and closed again
    // once read) and splits it; the index is emptied. On failure the list is the fresh, empty
    // one and ZeltError CannotOpen (or InputTooLarge, LabelListTooLarge) is thrown. lock says
    // whether another program's exclusive lock fails the load at once or is waited out a while.
    void Load(const std::string& path, LockMode lock = LockMode::SharedWaiting);
    // The same from bytes in memory; path only names the list in errors.
    void LoadBytes(std::string_view bytes, const std::string& path = {});

    // Indexes lines 0 .. Count-2 (the last line is never indexed), the earliest line of a hash
    // winning. With a view, its title carries " [Please, Wait!]" meanwhile and it gets one turn
    // of message processing after every line; the title is put back however the build ends.
    // A list without lines throws ZeltError EmptyLabelList (the index is then empty).
    void BuildIndex(ConversionView& view);
    void BuildIndex();

    // Load and BuildIndex without a view: for front ends that read the list once.
    static LabelDictionary FromFile(const std::string& path);

    // The label text of a hash: the matching line as stored, else the fallback text "0x%0.8X",
    // which is written into fallback (so the result stays valid while fallback lives).
    std::string_view Lookup(std::uint32_t hash, std::array<char, 10>& fallback) const;
    // The line a hash names, or LabelIndex::kNone.
    std::uint32_t LineOf(std::uint32_t hash) const { return index_.Find(hash); }
    // Cache hints for a lookup some entries ahead: first the slot, later the line.
    void PrefetchSlot(std::uint32_t hash) const { index_.Prefetch(hash); }
    void PrefetchLine(std::uint32_t hash, bool bytes) const;

    const LabelNames& Names() const { return names_; }
    const std::string& Path() const { return path_; }

  private:
    template <typename Turn>
    void Index(Turn&& turn);

    std::string path_;
    LabelNames names_;
    LabelIndex index_;
};
