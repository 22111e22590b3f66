/*
 * Maps the file on construction, builds the table over it once, and releases the table first.
 */
#include "table_file.h"

TableFile::TableFile(const std::string& path, LockMode mode, std::uint64_t streamCap)
    : file_(std::make_unique<MappedFile>(path, mode, streamCap)) {}

const StringTable& TableFile::ReadHeader() {
    if (!table_) table_.emplace(*file_);
    return *table_;
}

void TableFile::Close() {
    table_.reset();
    file_.reset();
}
