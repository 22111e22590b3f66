// The pieces zelt's subcommands share: options, table inputs from folders, ordered jobs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "command_line.h"
#include "label_hash.h"
#include "label_marks.h"
#include "marked_reports.h"
#include "parallel_jobs.h"
#include "run_fixtures.h"
#include "subcommand.h"
#include "table_inputs.h"
#include "thread_refusal.h"

namespace {

using Strings = std::vector<std::string>;

const std::vector<OptionSpec> kSpecs = {
    {"format", 0, true},         {"output", 'o', true}, {"jobs", 'j', true},
    {"ignore-case", 'i', false}, {"fixed", 'F', false},
};

ParsedOptions Parse(const std::vector<std::string_view>& arguments) {
    return ParseOptions(arguments, kSpecs);
}

TEST(ParseOptions, TakesEveryWayOfGivingAValue) {
    const ParsedOptions parsed =
        Parse({"a.ZELT", "--format=po", "-o", "out", "-iF", "-j4", "--", "--format", "-"});
    EXPECT_EQ(parsed.Value("format"), "po");
    EXPECT_EQ(parsed.Value("output"), "out");
    EXPECT_TRUE(parsed.Has("ignore-case"));
    EXPECT_TRUE(parsed.Has("fixed"));
    EXPECT_EQ(parsed.Number("jobs", 1, 64), 4u);
    EXPECT_EQ(parsed.operands, (Strings{"a.ZELT", "--format", "-"}));
    EXPECT_FALSE(parsed.help);
    EXPECT_TRUE(Parse({"x", "--help"}).help);
    // -h is a flag like the others: it combines with them.
    const ParsedOptions grouped = Parse({"-ih", "x"});
    EXPECT_TRUE(grouped.help);
    EXPECT_TRUE(grouped.Has("ignore-case"));
    EXPECT_TRUE(Parse({"-hj4"}).help);
    EXPECT_EQ(ParseOptions({"--word=a", "--word", "b"}, {{"word", 0, true}}).Values("word"),
              (Strings{"a", "b"}));
}

TEST(ParseOptions, RefusesWhatIsNotAnOption) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* message;
    } cases[] = {
        {{"--frob"}, "unknown option '--frob'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--format"}, "option '--format' needs a value"},
        {{"--format="}, "option '--format' needs a non-empty value"},
        {{"--fixed=yes"}, "option '--fixed' takes no value"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"-i", "-o"}, "option '-o' needs a value"},
        {{"-o", ""}, "option '-o' needs a non-empty value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Parse(c.arguments);
            ADD_FAILURE() << "no error";
        } catch (const UsageError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(Parse({"-j", "0"}).Number("jobs", 1, 64), UsageError);
    EXPECT_THROW(Parse({"-j", "4x"}).Number("jobs", 1, 64), UsageError);
}

// Each subcommand's parse step refuses a command line that asks for nothing, without a file to
// look at; asking for help checks nothing else.
TEST(Subcommands, ParseAloneRefusesNothingAskedAndTakesHelp) {
    for (const Subcommand* command : Subcommands()) {
        SCOPED_TRACE(command->name);
        EXPECT_THROW(command->parse({}), UsageError);
        EXPECT_TRUE(command->parse({"-h"}).help);
        EXPECT_TRUE(command->help().starts_with("Usage: zelt " + std::string(command->name) + " "));
    }
}

TEST(TableInputs, FindsTablesBelowFoldersInAnyCaseSorted) {
    TempToolDir dir;
    for (const char* name : {"game/b.ZELT", "game/a.zelt", "game/sub/c.Zelt", "game/notes.txt",
                             "game/zelt", "game/.ZELT.bak"})
        dir.Write(name, "x");
    // Links to a table that is gone and to themselves are listed, to fail as they open; a link
    // to a folder is not followed.
    std::filesystem::create_symlink(dir.Path() + "gone.ZELT", dir.Path() + "game/d.ZELT");
    std::filesystem::create_symlink(dir.Path() + "game/e.zelt", dir.Path() + "game/e.zelt");
    std::filesystem::create_symlink(dir.Path() + "game/sub", dir.Path() + "game/f.zelt");
    std::vector<ZeltError> errors;
    const std::vector<TableInput> inputs =
        ExpandTableInputs({dir.Path() + "game", "missing.ZELT"}, errors);
    EXPECT_TRUE(errors.empty());
    Strings relative;
    for (const TableInput& input : inputs) relative.push_back(input.relative);
    EXPECT_EQ(relative,
              (Strings{"a.zelt", "b.ZELT", "d.ZELT", "e.zelt", "sub/c.Zelt", "missing.ZELT"}));
    EXPECT_EQ(inputs[4].path, dir.Path() + "game/sub/c.Zelt");
}

TEST(TableInputs, AFolderWithoutTablesIsAnError) {
    TempToolDir dir;
    dir.Write("empty/readme", "x");
    std::vector<ZeltError> errors;
    EXPECT_TRUE(ExpandTableInputs({dir.Path() + "empty"}, errors).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(CommandLineText(errors[0]),
              dir.Path() + "empty: no string tables (*.zelt) below this folder");
}

TEST(RunJobs, ReportsInJobOrderWhateverOrderTheyFinishIn) {
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        Strings emitted;
        const bool failed = RunJobs(
            6, threads,
            [](std::size_t i) {
                // Later jobs finish first.
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * (6 - i)));
                return JobReport{std::to_string(i), "", i == 3};
            },
            [&](const JobReport& report) { emitted.push_back(report.out); });
        EXPECT_TRUE(failed);
        EXPECT_EQ(emitted, (Strings{"0", "1", "2", "3", "4", "5"}));
    }
    EXPECT_FALSE(RunJobs(
        0, 4, [](std::size_t) { return JobReport{}; }, [](const JobReport&) {}));
}

// A system that refuses threads (a limit on processes or on memory) has the jobs run on the
// calling thread, in order, not an abort.
TEST(RunJobs, RefusedThreadsLeaveTheJobsToTheCaller) {
    const ThreadsRefused refused;
    ASSERT_THROW(std::jthread([] {}), std::system_error);
    Strings emitted;
    const bool failed = RunJobs(
        4, 4,
        [](std::size_t i) {
            return JobReport{std::to_string(i), "", i == 2};
        },
        [&](const JobReport& report) { emitted.push_back(report.out); });
    EXPECT_TRUE(failed);
    EXPECT_EQ(emitted, (Strings{"0", "1", "2", "3"}));
}

// A first job that takes long must not leave the large reports of every later job waiting in
// memory: the other threads start only a few jobs past the one whose report is due.
TEST(RunJobs, ASlowJobHoldsBackTheJobsFarAfterIt) {
    constexpr std::size_t kJobs = 40;
    std::atomic<std::size_t> started{0};
    std::size_t startedMeanwhile = 0;
    const bool failed = RunJobs(
        kJobs, 2,
        [&](std::size_t i) {
            started.fetch_add(1);
            if (i == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                startedMeanwhile = started.load();
            }
            return JobReport{std::string(std::size_t{4} << 20, 'x'), "", false};
        },
        [](JobReport&) {});
    EXPECT_FALSE(failed);
    EXPECT_EQ(started.load(), kJobs);
    EXPECT_LE(startedMeanwhile, 10u);
}

// Reports go out in batches, each with the names of its own marks, and the first batch is
// printed as soon as it is full, not once every report is in.
TEST(MarkedReports, PrintsEachFullBatchWithItsNames) {
    TempToolDir dir;
    dir.WriteList("one\r\ntwo\r\n\r\n");
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&bytes, &size);
    ASSERT_NE(out, nullptr);
    const CommandContext context{{dir.Path(), ToolLayout::Portable, {}}, out, stderr, 1};
    LabelListForMarks list;
    ASSERT_TRUE(list.Open(dir.ListPath(), context));
    int starts = 0;
    MarkedReports reports(
        list, 1, context, [&] { ++starts; },
        [&](const JobReport& report, const LabelLookup& lookup) {
            PrintResolved(out, report.out, lookup);
        },
        16);
    const auto marked = [](std::string_view label, std::string_view tail) {
        JobReport report;
        AppendLabelMark(report.out, HashLabel(label), LabelStyle::Field);
        report.out += tail;
        return report;
    };
    const auto printed = [&] {
        std::fflush(out);
        return std::string(bytes, size);
    };
    reports.Add(marked("one", "\tfirst\n"));
    EXPECT_EQ(printed(), "");
    reports.Add(marked("two", "\tsecond table\n"));
    EXPECT_EQ(printed(), "one\tfirst\ntwo\tsecond table\n");
    reports.Add(marked("three", "\tlast\n"));
    EXPECT_TRUE(reports.Finish());
    std::array<char, 11> unnamed{};
    std::snprintf(unnamed.data(), unnamed.size(), "0x%08X", HashLabel("three"));
    EXPECT_EQ(printed(),
              "one\tfirst\ntwo\tsecond table\n" + std::string(unnamed.data()) + "\tlast\n");
    EXPECT_EQ(starts, 1);
    std::fclose(out);
    std::free(bytes);
}

// A batch may wait long for a slow reader of the output (a pager): the list is not locked
// meanwhile, so that an append to it (crack --append-to) need not wait for that reader.
TEST(MarkedReports, TheListIsNotLockedWhileABatchIsPrinted) {
    TempToolDir dir;
    dir.WriteList("one\r\n\r\n");
    const CommandContext context{{dir.Path(), ToolLayout::Portable, {}}, stdout, stderr, 1};
    LabelListForMarks list;
    ASSERT_TRUE(list.Open(dir.ListPath(), context));
    std::vector<bool> appendable;
    MarkedReports reports(
        list, 1, context, [] {},
        [&](const JobReport&, const LabelLookup&) {
            const int fd = ::open(dir.ListPath().c_str(), O_RDONLY | O_CLOEXEC);
            appendable.push_back(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            if (fd >= 0) ::close(fd);
        },
        1);
    reports.Add(JobReport{"a\n", "", false});
    reports.Add(JobReport{"b\n", "", false});
    EXPECT_TRUE(reports.Finish());
    EXPECT_EQ(appendable, (std::vector<bool>{true, true}));
}

// The list is no longer locked after the first batch, so another program may cut it short in
// place before a later one; within the mapping's last page that reads zeros, not a fault. The
// names of that batch would be lost, so the batch fails instead.
TEST(MarkedReports, AListCutShortBetweenBatchesFailsTheLaterOne) {
    for (const std::string_view left : {"", "one\r\n"}) {
        SCOPED_TRACE(left.size());
        TempToolDir dir;
        dir.WriteList("one\r\ntwo\r\n\r\n");
        char* outBytes = nullptr;
        char* errBytes = nullptr;
        std::size_t outSize = 0, errSize = 0;
        std::FILE* out = ::open_memstream(&outBytes, &outSize);
        std::FILE* err = ::open_memstream(&errBytes, &errSize);
        ASSERT_TRUE(out != nullptr && err != nullptr);
        const CommandContext context{{dir.Path(), ToolLayout::Portable, {}}, out, err, 1};
        LabelListForMarks list;
        ASSERT_TRUE(list.Open(dir.ListPath(), context));
        MarkedReports reports(
            list, 1, context, [] {},
            [&](const JobReport& report, const LabelLookup& lookup) {
                PrintResolved(out, report.out, lookup);
                dir.WriteList(left);  // in place, as a shell's > does
            },
            1);
        for (const std::string_view label : {"one", "two"}) {
            JobReport report;
            AppendLabelMark(report.out, HashLabel(label), LabelStyle::Field);
            report.out += "\n";
            reports.Add(std::move(report));
        }
        EXPECT_FALSE(reports.Finish());
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(std::string(outBytes, outSize), "one\n");
        EXPECT_EQ(
            std::string(errBytes, errSize),
            "zelt: " + dir.ListPath() + ": was cut short by another program while it was read\n");
        std::free(outBytes);
        std::free(errBytes);
    }
}

// Marks before, between and after stretches longer than a piece of output, in both styles.
TEST(PrintResolved, NamesEveryMarkAcrossLongStretches) {
    const std::string before(200000, 'a');
    const std::string after(70000, 'c');
    std::string out = before;
    AppendLabelMark(out, 1, LabelStyle::Field);
    out += "\tb\n{";
    AppendLabelMark(out, 2, LabelStyle::Json);
    out += "}\n" + after;
    AppendLabelMark(out, 3, LabelStyle::Field);
    const LabelLookup lookup = [](std::uint32_t hash, std::array<char, 10>&) {
        return hash == 1 ? std::string_view("one") : hash == 2 ? "t\xFFo" : "three";
    };
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&bytes, &size);
    ASSERT_NE(stream, nullptr);
    PrintResolved(stream, out, lookup);
    std::fclose(stream);
    const std::string printed(bytes, size);
    std::free(bytes);
    EXPECT_EQ(printed, before + "one\tb\n{\"label_bytes\": \"74ff6f\"}\n" + after + "three");
}

}  // namespace
