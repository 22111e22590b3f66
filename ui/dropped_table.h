#pragma once

#include <optional>
#include <string>

class QMimeData;

// The string table that a drag carries: exactly one local file whose name ends in ".zelt" in
// any letter case, as a path in the file system's bytes. Anything else is no table.
std::optional<std::string> DroppedTable(const QMimeData& data);
