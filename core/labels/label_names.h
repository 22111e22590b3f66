#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapped_file.h"

// The label-name list: the file's bytes up to its first NUL, and its lines as slices of them.
// Lines keep their bytes exactly as stored; they are never decoded or trimmed. CR LF, a lone CR
// and a lone LF each end one line; a line end at the very end opens no further line.
class LabelNames {
  public:
    LabelNames() = default;
    // Splits a copy of bytes by the list's line rules. Text beyond what 32-bit slices can
    // address throws ZeltError LabelListTooLarge naming path.
    explicit LabelNames(std::string_view bytes, const std::string& path = {});
    // The same over the file at path, read under a shared lock; the errors of MappedFile. lock
    // is Shared to fail at once on another program's exclusive lock, SharedWaiting to wait it
    // out for a while.
    static LabelNames FromFile(const std::string& path, LockMode lock = LockMode::SharedWaiting);

    std::size_t Count() const { return count_; }
    // Where a NUL byte ended the list before the end of its bytes: nothing after it is read.
    std::optional<std::size_t> NulAt() const {
        return endsAtNul_ ? std::optional<std::size_t>(size_) : std::nullopt;
    }
    std::string_view Line(std::size_t index) const;  // precondition: index < Count()
    // Cache hints for a later Line(index): its slice, then (once that is near) its bytes.
    void PrefetchSlice(std::size_t index) const { __builtin_prefetch(&lines_[index]); }
    void PrefetchBytes(std::size_t index) const {
        __builtin_prefetch(bytes_.get() + lines_[index].offset);
    }

  private:
    struct Slice {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // Fresh memory costs most of a large list's time as its pages are first touched, so the
    // bytes and the slices are left uninitialised and filled by several threads at once.
    void CopyBytes(std::string_view bytes);  // up to the first NUL
    void Split(const std::string& path);

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    bool endsAtNul_ = false;
    std::unique_ptr<Slice[]> lines_;
    std::size_t count_ = 0;
};
