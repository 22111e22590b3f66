#include "cli_app.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "conversion_run.h"
#include "entry_export.h"
#include "entry_walk.h"
#include "export_guard.h"
#include "label_dictionary.h"
#include "label_hash.h"
#include "mapped_file.h"
#include "output_file.h"
#include "stream_output.h"
#include "table_file.h"
#include "tsv_rows.h"
#include "version.h"
#include "zelt_error.h"

namespace {

void PrintError(std::FILE* err, std::string_view message) {
    const std::string line = "zelt2txt: " + WithFullStop(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
    std::fflush(err);
}

std::string WithTrailingSlash(std::string directory) {
    if (directory.back() != '/') directory.push_back('/');
    return directory;
}

int PrintHashes(const std::vector<std::string>& names, BufferedOutput& out) {
    for (const std::string& name : names) {
        out.Write(name.empty() ? "\n" : PlainDigits(HashLabel(name)) + "\n");
    }
    return kExitSuccess;
}

// One FILE the way the window's run takes it: the table opened and locked, its header and
// count checked, the list read and indexed afresh, then the export (or the rows) written.
void ConvertFile(const std::string& file, const std::string& listPath,
                 const std::string& exportPath, LabelDictionary& labels, Output* rows) {
    TableFile table(file, LockMode::Exclusive);
    const StringTable& entries = table.ReadHeader();
    entries.CheckRecordCount();
    // As in the window's run: a list another program holds fails the FILE at once, where
    // waiting out the lock would make the same list succeed here and fail in the window.
    labels.Load(listPath, LockMode::Shared);
    labels.BuildIndex();
    if (rows != nullptr) {
        TsvRowsSink sink(*rows);
        try {
            WalkEntries(entries, labels, sink);
        } catch (...) {
            sink.Flush();  // rows of the entries before the failure come first
            throw;
        }
        sink.Flush();
        return;
    }
    FileOutput exportFile(exportPath, FileOutput::Mode::Replace);
    try {
        ExportEntries(entries, labels, *FindExportFormat("txt"), {ExportFileName(file), nullptr},
                      exportFile, std::max(1u, std::thread::hardware_concurrency()));
    } catch (...) {
        // The export keeps every line written before the failure; the first error is told.
        try {
            exportFile.Commit();
        } catch (...) {
        }
        throw;
    }
    exportFile.Commit();
}

// A file as the system knows it, whatever name reaches it (a folder on a file system that
// ignores case gives menu.ZELT.txt and MENU.zelt.txt for one file).
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// Refuses an export that would replace an input (a table or the label list), or the export
// this run already wrote for another table: either would be lost without a word.
void CheckExportPath(const std::string& exportPath, const std::string& file,
                     const ExportGuard& inputs, const std::map<FileId, std::string>& written) {
    inputs.Check(exportPath);
    const std::optional<FileId> target = IdOf(exportPath);
    if (!target) return;
    const auto earlier = written.find(*target);
    if (earlier != written.end() && IdOf(earlier->second) != IdOf(file))
        throw ZeltError::Bad(exportPath, "already holds the export of " + earlier->second +
                                             "; give each table of one name its own --output-dir");
}

int ConvertFiles(const CliOptions& options, const std::string& toolDirectory, BufferedOutput& out,
                 std::FILE* err) {
    const RunSettings defaults = RunSettings::ForToolDirectory(toolDirectory);
    const std::string listPath = options.labelListPath.value_or(defaults.labelListPath);
    std::string exportDirectory;
    if (options.mode == CliMode::Convert) {
        exportDirectory = options.outputDirectory ? WithTrailingSlash(*options.outputDirectory)
                                                  : defaults.exportDirectory;
        // As the window's start-up does: one level, and a failure shows up at the export.
        ::mkdir(exportDirectory.c_str(), 0777);
    }
    ExportGuard inputs;
    if (options.mode == CliMode::Convert) {
        inputs.Add(listPath, "the label list");
        for (const std::string& file : options.operands) inputs.Add(file, "the table " + file);
    }
    LabelDictionary labels;
    std::map<FileId, std::string> written;  // the exports of this run -> their tables
    int status = kExitSuccess;
    for (const std::string& file : options.operands) {
        try {
            try {
                const bool rows = options.mode == CliMode::Rows;
                const std::string exportPath = exportDirectory + ExportFileName(file);
                if (!rows) CheckExportPath(exportPath, file, inputs, written);
                ConvertFile(file, listPath, exportPath, labels, rows ? &out : nullptr);
                if (const std::optional<FileId> id = rows ? std::nullopt : IdOf(exportPath))
                    written.emplace(*id, file);
            } catch (const std::bad_alloc&) {
                throw ZeltError::Of(ErrorKind::OutOfMemory);
            }
        } catch (const ZeltError& error) {
            out.Flush();
            PrintError(err, WindowText(error));
            status = kExitFailure;
        }
    }
    return status;
}

}  // namespace

int RunCli(const CliOptions& options, const CommandToolDirectory& toolDirectory, std::FILE* out,
           std::FILE* err) {
    BufferedOutput output(out);
    int status = kExitSuccess;
    switch (options.mode) {
        case CliMode::Help:
            output.Buffer() += CliUsageText();
            break;
        case CliMode::Version:
            output.Buffer() += std::string("zelt2txt ") + kVersion + "\n";
            break;
        case CliMode::Hash:
            status = PrintHashes(options.operands, output);
            break;
        case CliMode::Convert:
        case CliMode::Rows: {
            const bool listNeeded = !options.labelListPath;
            const bool needed =
                listNeeded || (options.mode == CliMode::Convert && !options.outputDirectory);
            std::optional<ZeltError> unusable = toolDirectory.unresolved;
            if (needed && !unusable)
                unusable = PrepareToolDirectory(toolDirectory.directory,
                                                listNeeded ? ToolUse::List : ToolUse::Folder);
            if (needed && unusable) {
                PrintError(err, WindowText(*unusable));
                status = kExitFailure;
                break;
            }
            status = ConvertFiles(options, toolDirectory.directory.path, output, err);
            break;
        }
    }
    if (!output.Flush()) {
        PrintError(err, std::string("Cannot write to standard output. ") + std::strerror(errno));
        return kExitFailure;
    }
    return status;
}

int CliMain(const std::vector<std::string_view>& arguments,
            const CommandToolDirectory& toolDirectory, std::FILE* out, std::FILE* err) {
    const CliParseResult parsed = ParseCliArguments(arguments);
    if (const auto* usage = std::get_if<CliUsageError>(&parsed)) {
        const std::string text = "zelt2txt: " + usage->message + "\n" + std::string(CliUsageText());
        std::fwrite(text.data(), 1, text.size(), err);
        return kExitUsage;
    }
    return RunCli(std::get<CliOptions>(parsed), toolDirectory, out, err);
}
