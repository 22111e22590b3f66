#pragma once

#include <string>
#include <vector>

#include "zelt_error.h"

// One string table named on a command line, or found below a folder named there.
struct TableInput {
    std::string path;      // what to open
    std::string relative;  // its place in the output: the path below the folder, else the name
};

// The tables that FILE|DIR operands name: a FILE as it is, a DIR as every file below it whose
// name ends in ".zelt" in any case, sorted by their path below it. A folder that cannot be
// read, or holds no table, adds an error and the walk goes on with the rest.
std::vector<TableInput> ExpandTableInputs(const std::vector<std::string>& operands,
                                          std::vector<ZeltError>& errors);

// True when name ends in ".zelt", whatever the case.
bool IsTableName(const std::string& name);
