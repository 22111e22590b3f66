#pragma once

#include <string>
#include <vector>

#include "label_report.h"
#include "subcommand.h"

class LabelNames;

// The hashes of every table that FILE|DIR operands name, read jobs at once. Errors are printed
// in table order, as zelt prints them; failed tells that some table or folder could not be read.
struct ReadTables {
    std::vector<TableHashes> tables;  // the tables that could be read, in operand order
    bool failed = false;
};
ReadTables ReadTableHashInputs(const std::vector<std::string>& operands, unsigned jobs,
                               const CommandContext& context);

// Reads the label list as lines, without indexing it: false (after printing the error) when it
// cannot be read.
bool ReadLabelNames(const std::string& path, LabelNames& names, const CommandContext& context);
