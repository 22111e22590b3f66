#include "cli_app.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli_view.h"
#include "conversion_run.h"
#include "label_hash.h"
#include "row_output.h"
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
        if (!name.empty()) out.Buffer() += PlainDigits(HashLabel(name));
        out.Buffer().push_back('\n');
        out.FlushIfFull();
    }
    return kExitSuccess;
}

int ConvertFiles(const CliOptions& options, const std::string& toolDirectory, BufferedOutput& out,
                 std::FILE* err) {
    const RunSettings defaults = RunSettings::ForToolDirectory(toolDirectory);
    RunSettings settings;
    settings.labelListPath = options.labelListPath.value_or(defaults.labelListPath);
    if (options.mode == CliMode::Convert) {
        settings.exportDirectory = options.outputDirectory
                                       ? WithTrailingSlash(*options.outputDirectory)
                                       : defaults.exportDirectory;
        // As the window's start-up does: one level, and a failure shows up at the export.
        ::mkdir(settings.exportDirectory.c_str(), 0777);
    }
    CliView view(options.mode == CliMode::Rows ? &out : nullptr);
    int status = kExitSuccess;
    for (const std::string& file : options.operands) {
        view.SetFile(file);
        try {
            RunConversion(view, toolDirectory, settings);
        } catch (const ZeltError& error) {
            out.Flush();  // rows of the entries before the failure come first
            PrintError(err, error.what());
            status = kExitFailure;
        }
    }
    return status;
}

}  // namespace

int RunCli(const CliOptions& options, const std::string& toolDirectory, std::FILE* out,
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
        case CliMode::Rows:
            status = ConvertFiles(options, toolDirectory, output, err);
            break;
    }
    if (!output.Flush()) {
        PrintError(err, std::string("Cannot write to standard output. ") + std::strerror(errno));
        return kExitFailure;
    }
    return status;
}

int CliMain(const std::vector<std::string_view>& arguments, const std::string& toolDirectory,
            std::FILE* out, std::FILE* err) {
    const CliParseResult parsed = ParseCliArguments(arguments);
    if (const auto* usage = std::get_if<CliUsageError>(&parsed)) {
        const std::string text = "zelt2txt: " + usage->message + "\n" + std::string(CliUsageText());
        std::fwrite(text.data(), 1, text.size(), err);
        return kExitUsage;
    }
    return RunCli(std::get<CliOptions>(parsed), toolDirectory, out, err);
}
