/*
 * Reads tables in parallel into lists of hashes, and loads label names. Errors from the operands
 * are printed first, then each job's messages in order. Either kind sets failed, while the tables
 * that could be read are still returned.
 */
#include "table_hashes.h"

#include <optional>

#include "label_names.h"
#include "string_table.h"
#include "table_inputs.h"
#include "table_job.h"
#include "zelt_error.h"

ReadTables ReadTableHashInputs(const std::vector<std::string>& operands, unsigned jobs,
                               const CommandContext& context) {
    std::vector<ZeltError> errors;
    const std::vector<TableInput> inputs = ExpandTableInputs(operands, errors);
    for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));
    // Jobs finish in any order, so each writes only its own slot, which needs no lock; an empty
    // slot is a table not read.
    std::vector<std::optional<TableHashes>> read(inputs.size());
    ReadTables result;
    // RunJobs stands first in the ||, so the jobs run even when errors is not empty.
    result.failed =
        RunJobs(
            inputs.size(), jobs,
            [&](std::size_t i) {
                return RunTableJob(inputs[i].path, [&](const StringTable& table, JobReport&) {
                    read[i] = ReadTableHashes(table);
                });
            },
            [&](const JobReport& report) { Print(context.err, report.err); }) ||
        !errors.empty();
    for (std::optional<TableHashes>& table : read)
        if (table) result.tables.push_back(std::move(*table));
    return result;
}

bool ReadLabelNames(const std::string& path, LabelNames& names, const CommandContext& context) {
    try {
        names = LabelNames::FromFile(path);
        return true;
    } catch (const ZeltError& error) {
        Print(context.err, ErrorLine(error));
        return false;
    }
}
