// zelt verify: reads each table as the window would and says what it holds.
#include <new>

#include "subcommand.h"
#include "table_check.h"
#include "table_file.h"
#include "table_inputs.h"
#include "table_job.h"
#include "zelt_error.h"

namespace {

std::string Help() {
    return "Usage: zelt verify [-j N] FILE|DIR...\n"
           "\n"
           "Reads each string table FILE, and every *.zelt below each DIR, as the window\n"
           "would, and prints one line per table: its entries, distinct label hashes,\n"
           "entries that share a text, texts that begin inside another text, texts that\n"
           "are not valid UTF-8, texts that begin past the end of the file, and texts cut\n"
           "off: they run to the end of the file with no NUL to close them.\n"
           "\n"
           "A table is damaged when the window could not read it whole (a header cut\n"
           "short, a record count of 536870912 or more, an entry table cut short), when\n"
           "an entry's text begins past the end of the file, or when a text is cut off,\n"
           "as in a file cut short inside its last text.\n"
           "\n"
           "  -j, --jobs N   tables read at once (default: the number of cores)\n"
           "\n"
           "Exit status: 0 every table is sound, 1 a table is damaged or unreadable,\n"
           "2 usage error.\n";
}

// Only exactly one takes the singular, so 1 gives "1 entry" while 0 gives "0 entries".
std::string Plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The summary line always goes to report.out. After it, each kind of damage found is handed to
// Fail as an error of its own, so one table can give several errors and an early one does not hide
// the later ones.
void Verify(const StringTable& table, JobReport& report) {
    const TableCheck check = CheckTable(table);
    std::string line = table.Path() + ": " + (check.Damaged() ? "damaged" : "ok") + ", ";
    // When the file holds fewer entries than its header claims, both figures are shown and the
    // noun follows the claimed count: 3 present out of 5 reads "3 of 5 entries", and 0 out of 1
    // reads "0 of 1 entry".
    line += check.entries == check.count
                ? Plural(check.count, "entry", "entries")
                : std::to_string(check.entries) + " of " + Plural(check.count, "entry", "entries");
    line += ", " + Plural(check.distinctHashes, "distinct hash", "distinct hashes");
    line += ", " + std::to_string(check.sharedTexts) + " sharing a text";
    line += ", " + std::to_string(check.overlapping) + " overlapping";
    line += ", " + std::to_string(check.notUtf8) + " not valid UTF-8";
    line += ", " + std::to_string(check.bounds.pastTheEnd) + " past the end";
    line += ", " + std::to_string(check.bounds.unterminated) + " cut off\n";
    report.out += line;
    // The window refuses such a count before it reads an entry, also when every entry is there.
    if (check.CountTooLarge()) {
        // CheckRecordCount reports by throwing. Catching the error here turns it into a report
        // entry and lets the checks below still run.
        try {
            table.CheckRecordCount();
        } catch (const ZeltError& error) {
            Fail(report, error);
        }
    }
    if (check.entries < check.count) {
        // Entry is called only for the error it throws, so its result is discarded. With 3 entries
        // present out of 5 it is asked for index 3, just after those that were counted.
        try {
            (void)table.Entry(check.entries);
        } catch (const ZeltError& error) {
            Fail(report, error);
        }
    }
    if (check.bounds.pastTheEnd > 0) {
        // The dereference needs CheckTable to set firstPastTheEnd whenever pastTheEnd is above
        // zero. The error names that first entry and gives the total in its text, instead of one
        // error per entry.
        Fail(report, ZeltError::BadAtEntry(
                         table.Path(), *check.bounds.firstPastTheEnd,
                         Plural(check.bounds.pastTheEnd, "text begins", "texts begin") +
                             " at or past the end of the file (" +
                             std::to_string(table.Bytes().size()) + " bytes), this the first"));
    }
    if (check.bounds.unterminated > 0) {
        Fail(report, ZeltError::BadAtEntry(
                         table.Path(), *check.bounds.firstUnterminated,
                         Plural(check.bounds.unterminated, "text runs", "texts run") +
                             " to the end of the file (" + std::to_string(table.Bytes().size()) +
                             " bytes) with no NUL to close " +
                             (check.bounds.unterminated == 1 ? "it" : "them") +
                             ": the file looks cut short"));
    }
}

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    // The jobs option takes a value and has the short form -j.
    ParsedOptions options = ParseOptions(arguments, {{"jobs", 'j', true}});
    // Help returns before the operand check, so asking for it works without a FILE or DIR.
    if (options.help) return options;
    if (options.operands.empty()) throw UsageError("no FILE or DIR given");
    CheckJobCount(options);
    return options;
}

int Run(const ParsedOptions& options, const CommandContext& context) {
    const unsigned jobs = JobCount(options, context);
    std::vector<ZeltError> errors;
    // Paths that cannot be expanded add to errors instead of ending the run. They are printed
    // before any table is read, and the inputs that were found are still verified.
    const std::vector<TableInput> inputs = ExpandTableInputs(options.operands, errors);
    for (const ZeltError& error : errors) Print(context.err, ErrorLine(error));
    const bool failed = RunJobs(
        inputs.size(), jobs,
        [&](std::size_t i) {
            // Each call fills its own JobReport and writes to no stream; the second callback does
            // the printing.
            JobReport report;
            try {
                // A shared lock is enough, since verifying only reads. The file object stays alive
                // in this block until Verify has returned.
                TableFile file(inputs[i].path, LockMode::Shared);
                Verify(file.ReadHeader(), report);
            } catch (const ZeltError& error) {
                Fail(report, error);
            } catch (const std::bad_alloc&) {
                // Running out of memory is reported against this table's path and does not leave
                // the callback as an exception.
                Fail(report, ZeltError::Of(ErrorKind::OutOfMemory, inputs[i].path));
            }
            return report;
        },
        [&](const JobReport& report) {
            Print(context.out, report.out);
            Print(context.err, report.err);
        });
    // Success needs both: no failed job and no error from expanding the operands, even if every
    // table that was read is sound.
    return failed || !errors.empty() ? kZeltFailure : kZeltSuccess;
}

}  // namespace

// A const object at namespace scope has internal linkage by default. Declaring it extern first
// gives it external linkage, so other source files can refer to it.
extern const Subcommand kVerifyCommand;
const Subcommand kVerifyCommand = {"verify", "check tables for damage and report what they hold",
                                   Help, Parse, Run};
