#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table_diff.h"
#include "zelt_error.h"

// One comparison to make: either side may be missing for a table found in one folder only.
struct DiffJob {
    std::string name;  // as the output names the table
    std::optional<std::string> oldPath;
    std::optional<std::string> newPath;
};

enum class TableStatus { Same, Changed, Added, Removed, Failed };

struct DiffOutcome {
    TableStatus status = TableStatus::Failed;
    TableDiff diff;
};

// The comparisons two folders call for, and the errors of their walks.
void FolderJobs(const std::string& oldFolder, const std::string& newFolder,
                std::vector<DiffJob>& jobs, std::vector<ZeltError>& errors);
