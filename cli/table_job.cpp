/*
 * Opens one table, hands it to a subcommand's work and gathers what goes wrong as lines of that
 * job's report. A ZeltError or a lack of memory ends the work early, while text damage found
 * through FailOnTextDamage only marks the report failed and lets the work go on. The file is open
 * only while work runs.
 */
#include "table_job.h"

#include <new>

#include "string_table.h"
#include "subcommand.h"
#include "table_check.h"
#include "table_file.h"
#include "zelt_error.h"

void Fail(JobReport& report, const ZeltError& error) {
    report.err += ErrorLine(error);
    report.failed = true;
}

std::string TextDamageLine(const StringTable& table, const std::string& done) {
    const TextBounds bounds = CheckTextBounds(table);
    if (bounds.Sound()) return {};
    return "zelt: " + table.Path() + ": damaged: " + TextBoundsText(bounds) + "; " + done +
           " (zelt verify tells more)\n";
}

void FailOnTextDamage(const StringTable& table, const std::string& done, JobReport& report) {
    const std::string line = TextDamageLine(table, done);
    if (line.empty()) return;
    report.err += line;
    report.failed = true;
}

JobReport RunTableJob(const std::string& path,
                      const std::function<void(const StringTable&, JobReport&)>& work) {
    JobReport report;
    try {
        // The nested try lets the outer handler catch the ZeltError that replaces bad_alloc, so
        // running out of memory also names the path.
        try {
            TableFile file(path, LockMode::Shared);
            const StringTable& table = file.ReadHeader();
            table.CheckRecordCount();
            work(table, report);
        } catch (const std::bad_alloc&) {
            throw ZeltError::Of(ErrorKind::OutOfMemory, path);
        }
    } catch (const ZeltError& error) {
        Fail(report, error);
    }
    return report;
}
