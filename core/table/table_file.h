#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mapped_file.h"
#include "string_table.h"

// A string table opened from a file: locked and mapped (or read, for a stream) when made, its
// header read by ReadHeader(). The table stays locked and its bytes valid until Close() or
// destruction, also when its header turns out short.
class TableFile {
  public:
    // Throws ZeltError CannotOpen or InputTooLarge.
    TableFile(const std::string& path, LockMode mode, std::uint64_t streamCap = kDefaultStreamCap);

    // Throws ZeltError ShortHeader.
    const StringTable& ReadHeader();
    const StringTable& Table() const { return *table_; }  // after ReadHeader()
    const MappedFile& File() const { return *file_; }
    void Close();

  private:
    std::unique_ptr<MappedFile> file_;
    std::optional<StringTable> table_;
};
