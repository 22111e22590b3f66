// zelt as a user runs it: its subcommands, folders of tables, failures and usage errors.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/statfs.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "address_cap.h"
#include "install_layout.h"
#include "label_hash.h"
#include "string_table_writer.h"
#include "test_cli_process_run.h"

namespace {

namespace fs = std::filesystem;

// The line ends are CRLF. WriteTable's tables use the first two labels; last.line belongs to the
// damaged table that is exported and packed near the end. Several tests compare the list file with
// this whole string to prove that a refused output left it alone, so its bytes matter as well as
// its labels.
const std::string kList = "menu.start\r\nmenu.quit\r\nlast.line\r\n";

// A table whose entry table stops after one of its two entries.
std::string CutTable() {
    // The count is set by hand and disagrees with what is added. The header takes 8 bytes and the
    // one entry another 8, so the file is 16 bytes long and entry 1 would begin at offset 16. The
    // expected messages name that offset.
    StringTableWriter writer;
    writer.SetRecordCount(2);
    writer.AddAt(HashLabel("menu.start"), 0);
    return writer.Bytes();
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own tool and
// its own label list. Tests that loop over cases share one directory between passes and have to
// clear or rewrite what an earlier pass left.
class ZeltProcess : public ::testing::Test {
  protected:
    // Commands run without --labels find their label names in this list. The refusal messages
    // below name it as an input even when the command line does not.
    void SetUp() override { tool.WriteFile("Projects/LabelNames.list", kList); }

    // The second entry is the same in every table, so text alone tells two tables apart, and
    // Exported(text) with the same argument gives the txt export to expect.
    void WriteTable(const std::string& relative, const std::string& text) {
        tool.WriteFile(relative, MakeTable({{HashLabel("menu.start"), text},
                                            {HashLabel("menu.quit"), "Quit"}}));
    }
    // Has to follow WriteTable: the same two labels, in the same order, with the same fixed second
    // text. A change to one without the other breaks each test that compares an export.
    static std::string Exported(const std::string& text) {
        return ExportEntry("menu.start", text) + ExportEntry("menu.quit", "Quit");
    }

    // Tests name files relative to this directory both here and on the command lines, so "a.ZELT"
    // written through tool is the "a.ZELT" that zelt opens. tool.Path gives the full path where a
    // message or another program needs it.
    ToolDirFixture tool;
};

TEST_F(ZeltProcess, TxtExportIsTheTextExportByteForByte) {
    // The sample has its own label list beside it, so --labels is passed and the list from SetUp
    // plays no part.
    const std::string sample = std::string(ZELT_SAMPLE_DIR) + "/sample.ZELT";
    const std::string labels = std::string(ZELT_SAMPLE_DIR) + "/Projects/LabelNames.list";
    const ProcessResult result =
        RunZelt(tool, {"export", "--format", "txt", "--labels", labels, sample});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // With no -o the export takes the table's file name plus .txt and lands in the tool directory,
    // although the sample itself lies elsewhere. The source folder is therefore not written to.
    EXPECT_EQ(tool.ReadFile("sample.ZELT.txt"),
              ToolDirFixture::ReadAbsolute(std::string(ZELT_TEST_DATA_DIR) + "/sample.ZELT.txt"));
    // The rows to standard output are zelt2txt's rows.
    const ProcessResult rows =
        RunZelt(tool, {"export", "--format=tsv", "--labels", labels, "-o", "-", sample});
    EXPECT_EQ(rows.exitCode, 0);
    // The expected rows come from running zelt2txt on the same sample with the same labels, so the
    // two programs are held to each other and not to a stored copy.
    EXPECT_EQ(rows.out, RunZelt2txt(tool, {"--rows", "--labels", labels, sample}).out);
}

// One folder holds a lower-case extension, a subfolder, a damaged table and a file that is no
// table. Only the damaged table may show in the messages, and the relative path of each sound one
// must reappear below out.
TEST_F(ZeltProcess, FolderIsMirroredAndReportedInOrderWhateverTheJobs) {
    WriteTable("game/b.ZELT", "b");
    WriteTable("game/a.zelt", "a");
    tool.WriteFile("game/cut/c.ZELT", CutTable());
    WriteTable("game/cut/d.ZELT", "d");
    tool.WriteFile("game/readme.txt", "not a table");
    // One job and eight must give the same files and the same message, so nothing may depend on
    // which table finishes first.
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        // Without this, exports left by the first pass would satisfy the checks of the second even
        // if it wrote nothing.
        fs::remove_all(tool.Path("out"));
        // This stands where the damaged table's export would go, to show that a failure neither
        // empties nor removes an existing file.
        tool.WriteFile("out/cut/c.ZELT.txt", "an earlier export");
        const ProcessResult result =
            RunZelt(tool, {"export", "-j", jobs, "--format", "txt", "--output-dir", "out", "game"});
        // One failed table makes the whole run end with 1, though the others are exported.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "zelt: game/cut/c.ZELT: entry 1 (offset 16): lies beyond the end of "
                  "the file (record count 2)\n");
        // The export name appends to the full file name and keeps the case of its extension:
        // a.zelt gives a.zelt.txt, b.ZELT gives b.ZELT.txt.
        EXPECT_EQ(tool.ReadFile("out/a.zelt.txt"), Exported("a"));
        EXPECT_EQ(tool.ReadFile("out/b.ZELT.txt"), Exported("b"));
        EXPECT_EQ(tool.ReadFile("out/cut/d.ZELT.txt"), Exported("d"));
        EXPECT_EQ(tool.ReadFile("out/cut/c.ZELT.txt"), "an earlier export")
            << "a failed export leaves what was there";
        // The four files are a, b and cut/d as exported, plus the earlier export of cut/c. A fifth
        // would be a leftover temporary file or an export of readme.txt.
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(tool.Path("out")))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 4u) << "no temporary files are left behind";
    }
}

TEST_F(ZeltProcess, AnUnreadableListIsNamedOnceAndNothingIsWritten) {
    WriteTable("a.ZELT", "a");
    WriteTable("b.ZELT", "b");
    // Two tables need the same missing list. The exact match on err fails if the list is reported
    // once for each table.
    const ProcessResult result =
        RunZelt(tool, {"export", "--format", "txt", "--labels", "gone.list", "a.ZELT", "b.ZELT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt: gone.list: cannot open: No such file or directory\n");
    EXPECT_FALSE(tool.Exists("a.ZELT.txt"));
}

// Status 2 marks a command line that cannot be carried out, where the tests above expect 1 for a
// run that failed on its files.
TEST_F(ZeltProcess, UsageErrorsAreOneLineAndExitTwo) {
    WriteTable("a.ZELT", "a");
    WriteTable("b.ZELT", "b");
    // Some inputs named here, such as tr.po and tr.doc, are not created. The usage message is
    // expected all the same, so these checks must come before a missing input is reported.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "zelt: no subcommand given (see zelt help)"},
        {{"frobnicate"}, "zelt: unknown subcommand 'frobnicate' (see zelt help)"},
        {{"export", "a.ZELT"},
         "zelt export: --format is needed: txt, csv, po, pot, json, tsv (see zelt export --help)"},
        {{"export", "--format", "doc", "a.ZELT"},
         "zelt export: unknown format 'doc': txt, csv, po, pot, json, tsv (see zelt export "
         "--help)"},
        {{"export", "--format", "txt", "-o", "x", "a.ZELT", "b.ZELT"},
         "zelt export: -o writes one table; use --output-dir for several (see zelt export --help)"},
        {{"export", "--format", "txt", "--jobs", "0", "a.ZELT"},
         "zelt export: option --jobs needs a number from 1 to 1024, not '0' (see zelt export "
         "--help)"},
        {{"verify"}, "zelt verify: no FILE or DIR given (see zelt verify --help)"},
        {{"hash", "--frob"}, "zelt hash: unknown option '--frob' (see zelt hash --help)"},
        {{"pack", "-o", "n.ZELT", "tr.po"},
         "zelt pack: --template ORIGINAL.ZELT is needed (see zelt pack --help)"},
        {{"pack", "--template", "a.ZELT", "-o", "n.ZELT", "tr.doc"},
         "zelt pack: cannot tell the format of 'tr.doc' from its name: give --format (see zelt "
         "pack --help)"},
        {{"pack", "--template", "a.ZELT", "-o", "/dev/null", "tr.po"},
         "zelt pack: -o must name a file: the new table is read back before it is kept (see zelt "
         "pack --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult result = RunZelt(tool, c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.message + "\n");
        // Errors belong on standard error alone; a script reading the output must not receive them
        // as data.
        EXPECT_EQ(result.out, "");
    }
}

// pack reads its new table back by name: standard output, redirected to that file, would
// get the bytes after whatever the file held.
TEST_F(ZeltProcess, PackRefusesTheFileStandardOutputWritesTo) {
    WriteTable("a.ZELT", "a");
    tool.WriteFile("tr.json", "[]");
    // The last argument of RunZelt below sends standard output to new.ZELT. The loop then names
    // that file in two ways, by its own name and through /dev/stdout, so comparing the spelling of
    // paths would not be enough to catch both.
    for (const char* output : {"new.ZELT", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        const ProcessResult result =
            RunZelt(tool, {"pack", "--template", "a.ZELT", "-o", output, "tr.json"}, "",
                    tool.Path("new.ZELT"));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  "zelt pack: -o must name a file: the new table is read back before it is kept "
                  "(see zelt pack --help)\n");
    }
}

// With standard output closed, no file the program opens may take its number: crack's own
// descriptors would get the hits. A link like /dev/stdout then leads nowhere, and renaming over
// it would replace it (a link of the test's own stands in for the system's).
TEST_F(ZeltProcess, AClosedStandardOutputFailsItsWritesAndKeepsItsLink) {
    // The pattern a{d} must produce a hit here. Without one there would be nothing to write and
    // the closed output could go unnoticed.
    tool.WriteFile("t.hex", "4028D5A9\n");  // the hash of a12
    // The link leads to descriptor 1 of whichever process opens it. With that descriptor closed it
    // dangles, which is the state in which a rename could put a regular file in its place.
    fs::create_symlink("/proc/self/fd/1", tool.Path("stdout"));
    // The message names the output as the user gave it: "standard output" when there is no -o, and
    // the name of the link when there is one.
    const struct {
        std::vector<std::string> output;
        std::string message;
    } cases[] = {
        {{}, "zelt: standard output: cannot write: Bad file descriptor\n"},
        {{"-o", "stdout"}, "zelt: stdout: cannot write: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // sh -c takes the argument after the script as $0 and the rest as "$@", so the command
        // reaches zelt without a second round of quoting. exec replaces the shell, which makes the
        // exit status that of zelt, and >&- closes standard output before it starts.
        std::vector<std::string> arguments = {"-c",
                                              "exec \"$0\" \"$@\" >&-",
                                              tool.Path("zelt"),
                                              "crack",
                                              "--pattern",
                                              "a{d}",
                                              "--hashes",
                                              "t.hex"};
        arguments.insert(arguments.end(), c.output.begin(), c.output.end());
        const ProcessResult result = RunInstalled(tool, "sh", arguments);
        EXPECT_EQ(result.exitCode, 1);
        // Only the start is compared, since crack may report more on standard error after the
        // failed write.
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_TRUE(fs::is_symlink(tool.Path("stdout")));
    }
}

// -o /dev/fd/3 with 3>FILE writes to the descriptor the shell opened. pack reads its new
// table back by name, so it refuses such an output as it refuses standard output's file.
TEST_F(ZeltProcess, AnOutputThroughDevFdGoesToThatDescriptor) {
    WriteTable("t.ZELT", "Start");
    tool.WriteFile("tr.json", "[]");
    // Takes its command by value because it puts the shell's own arguments in front. The shell
    // opens out as descriptor 3 and truncates it on each call, whether or not the command then
    // writes to it.
    const auto run = [&](std::vector<std::string> command) {
        command.insert(command.begin(), {"-c", "exec \"$0\" \"$@\" 3>out", tool.Path("zelt")});
        return RunInstalled(tool, "sh", command);
    };
    const ProcessResult exported =
        run({"export", "--format", "tsv", "-o", "/dev/fd/3", tool.Path("t.ZELT")});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    // This has to be read before the pack run below: its 3>out empties the file again, even though
    // pack then refuses the output.
    EXPECT_EQ(tool.ReadFile("out"),
              RunZelt(tool, {"export", "--format", "tsv", "-o", "-", tool.Path("t.ZELT")}).out);
    const ProcessResult packed =
        run({"pack", "--template", "t.ZELT", "-o", "/dev/fd/3", "tr.json"});
    // The refusal is a usage error with status 2, with the same message as for /dev/null and for
    // standard output's own file.
    EXPECT_EQ(packed.exitCode, 2);
    EXPECT_EQ(packed.err,
              "zelt pack: -o must name a file: the new table is read back before it is kept "
              "(see zelt pack --help)\n");
}

// A descriptor open on an input, as 3>>FILE or 3<>FILE give, would write into it in place.
TEST_F(ZeltProcess, AnOutputThroughDevFdOntoAnInputIsRefused) {
    WriteTable("a.ZELT", "a");
    tool.WriteFile("t.hex", "FE96AC27\n");
    // A link to a descriptor path adds one more step to follow: fd-link leads to /dev/fd/3, which
    // leads to the open table.
    fs::create_symlink("/dev/fd/3", tool.Path("fd-link"));
    // The bytes are kept so that each case can prove the table was neither truncated nor appended
    // to.
    const std::string table = tool.ReadFile("a.ZELT");
    // The redirections use >> and <> because neither truncates. A plain > would have the shell
    // empty the input before zelt started, and the comparison afterwards would fail whatever zelt
    // did. The last case gives no number, so it redirects standard output and reaches it as
    // /dev/stdout.
    const struct {
        std::string opens;  // the shell's redirection of descriptor 3
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"3>>a.ZELT",
         {"export", "--format", "txt", "-o", "/dev/fd/3", "a.ZELT"},
         "zelt export: -o /dev/fd/3 is the input a.ZELT"},
        {"3<>a.ZELT",
         {"export", "--format", "po", "-o", "fd-link", "a.ZELT"},
         "zelt export: -o fd-link is the input a.ZELT"},
        {"3>>Projects/LabelNames.list",
         {"export", "--format", "txt", "-o", "/proc/self/fd/3", "a.ZELT"},
         "zelt export: -o /proc/self/fd/3 is the input " + tool.Path("") +
             "Projects/LabelNames.list"},
        {"3>>a.ZELT",
         {"labels", "--unmatched", "/dev/fd/3", "a.ZELT"},
         "zelt labels: --unmatched /dev/fd/3 is the input a.ZELT"},
        {"3>>t.hex",
         {"crack", "--pattern", "x", "--hashes", "t.hex", "-o", "/dev/fd/3"},
         "zelt crack: -o /dev/fd/3 is the input t.hex"},
        {">>a.ZELT",
         {"export", "--format", "txt", "-o", "/dev/stdout", "a.ZELT"},
         "zelt export: -o /dev/stdout is the input a.ZELT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> command = c.arguments;
        // The redirection is part of the script text, not an argument, because the shell has to
        // act on it. The command itself still travels through "$0" and "$@".
        command.insert(command.begin(), {"-c", "exec \"$0\" \"$@\" " + c.opens, tool.Path("zelt")});
        const ProcessResult result = RunInstalled(tool, "sh", command);
        EXPECT_EQ(result.exitCode, 2);
        // The messages in the table stop at the name of the input. The shared middle of the
        // sentence is added here, and the advice that ends it is left unchecked.
        EXPECT_TRUE(result.err.starts_with(c.message + ", which writing would replace"))
            << result.err;
        // All three possible inputs are compared after each case, not only the one it aims at.
        EXPECT_EQ(tool.ReadFile("a.ZELT"), table);
        EXPECT_EQ(tool.ReadFile("t.hex"), "FE96AC27\n");
        EXPECT_EQ(tool.ReadFile("Projects/LabelNames.list"), kList);
    }
}

// An input counts here however it came to be one: named as an operand, reached through a link,
// found in a folder, or read as the label list with no --labels given. The check also covers
// export names that zelt derives itself.
TEST_F(ZeltProcess, AnOutputThatWouldReplaceAnInputIsRefused) {
    WriteTable("a.ZELT", "a");
    WriteTable("game/b.ZELT", "b");
    tool.WriteFile("tr.json", "[]");
    tool.WriteFile("t.hex", "FE96AC27\n");
    // As an input this link stands for a.ZELT, so writing -o a.ZELT while reading a-link.ZELT is
    // refused. As an output it is treated otherwise, as the end of the test shows.
    fs::create_symlink("a.ZELT", tool.Path("a-link.ZELT"));
    // A real table whose name is the one that the txt export of a.ZELT gets. Exporting both in one
    // run would replace the second input with the first one's export.
    WriteTable("a.ZELT.txt", "a table named as an export");
    const std::string table = tool.ReadFile("a.ZELT");
    const std::string named = tool.ReadFile("a.ZELT.txt");
    // Messages are compared whole, including the way each side is spelled: the output as given,
    // the input as the operand, folder walk or default list names it.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"export", "--format", "po", "-o", "a.ZELT", "a.ZELT"},
         "zelt export: -o a.ZELT is the input a.ZELT, which writing would replace; write to "
         "another file (see zelt export --help)"},
        {{"export", "--format", "po", "-o", "a.ZELT", "a-link.ZELT"},
         "zelt export: -o a.ZELT is the input a-link.ZELT, which writing would replace; write "
         "to another file (see zelt export --help)"},
        {{"export", "--format", "txt", "-o", "Projects/LabelNames.list", "a.ZELT"},
         "zelt export: -o Projects/LabelNames.list is the input " + tool.Path("") +
             "Projects/LabelNames.list, which writing would replace; write to another file (see "
             "zelt export --help)"},
        {{"export", "--format", "txt", "game", "a.ZELT", "a.ZELT.txt"},
         "zelt export: the export a.ZELT.txt is the input a.ZELT.txt, which writing would "
         "replace; write to another file (see zelt export --help)"},
        {{"pack", "--template", "a.ZELT", "-o", "tr.json", "tr.json"},
         "zelt pack: -o tr.json is the input tr.json, which writing would replace; write to "
         "another file (see zelt pack --help)"},
        {{"labels", "--labels", "Projects/LabelNames.list", "--unmatched",
          "Projects/LabelNames.list", "a.ZELT"},
         "zelt labels: --unmatched Projects/LabelNames.list is the input "
         "Projects/LabelNames.list, which writing would replace; write to another file (see "
         "zelt labels --help)"},
        {{"labels", "--unmatched", "game/b.ZELT", "game"},
         "zelt labels: --unmatched game/b.ZELT is the input game/b.ZELT, which writing would "
         "replace; write to another file (see zelt labels --help)"},
        {{"crack", "--pattern", "x", "--hashes", "t.hex", "-o", "t.hex"},
         "zelt crack: -o t.hex is the input t.hex, which writing would replace; write to "
         "another file (see zelt crack --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult result = RunZelt(tool, c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.message + "\n");
        // A refusal must come before anything is written, so every input used by the cases is
        // compared after each of them.
        EXPECT_EQ(tool.ReadFile("a.ZELT"), table);
        EXPECT_EQ(tool.ReadFile("a.ZELT.txt"), named);
        EXPECT_EQ(tool.ReadFile("tr.json"), "[]");
        EXPECT_EQ(tool.ReadFile("t.hex"), "FE96AC27\n");
        EXPECT_EQ(tool.ReadFile("Projects/LabelNames.list"), kList);
    }
    // A link as the output is replaced itself; the table it pointed to stays.
    const ProcessResult link =
        RunZelt(tool, {"export", "--format", "txt", "-o", "a-link.ZELT", "a.ZELT"});
    EXPECT_EQ(link.exitCode, 0) << link.err;
    EXPECT_EQ(tool.ReadFile("a-link.ZELT"), Exported("a"));
    EXPECT_EQ(tool.ReadFile("a.ZELT"), table);
}

// The trailing slash asks for a folder that does not exist. The output must fail without creating
// newdir, either as a folder or as a file.
TEST_F(ZeltProcess, AnOutputNamingAFolderMakesNone) {
    WriteTable("a.ZELT", "a");
    const ProcessResult result =
        RunZelt(tool, {"export", "--format", "txt", "-o", "newdir/", "a.ZELT"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zelt: newdir/: cannot write: No such file or directory\n");
    EXPECT_FALSE(tool.Exists("newdir"));
}

// The folder's own reason is told, not the "No such file or directory" of the file in it.
TEST_F(ZeltProcess, AFolderThatCannotBeMadeIsToldWithItsReason) {
    WriteTable("a.ZELT", "a");
    fs::create_directory(tool.Path("shut"));
    // Neither the owner nor others may write, so making a folder inside fails whichever of the two
    // the run counts as. Reading and entering stay allowed, which leaves the missing write
    // permission as the cause.
    fs::permissions(tool.Path("shut"), fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    // The message names the whole folder that was asked for, shut/out/sub, although it is the
    // first missing level, shut/out, that cannot be made.
    const std::optional<ProcessResult> result = RunZeltBoundByModes(
        tool, {"export", "--format", "txt", "--output-dir", "shut/out/sub", "a.ZELT"});
    // An empty result means the command was not run under a user bound by the modes. It has to be
    // tested before result is dereferenced.
    if (!result) GTEST_SKIP() << "nobody cannot reach the tool directory";
    EXPECT_EQ(result->exitCode, 1);
    EXPECT_EQ(result->err, "zelt: shut/out/sub: cannot make the folder: Permission denied\n");
    EXPECT_FALSE(tool.Exists("shut/out"));
}

// A file that its user may not write, made read-only to keep it or another user's, is not
// replaced by an output of that name, though the folder would let a rename do so: as writing it
// in place, the output fails, named, and the file stays as it was.
TEST_F(ZeltProcess, AnOutputOverAFileItMayNotWriteFailsAndKeepsIt) {
    // The cases cover four ways to write a file: an export, a packed table, the list of unmatched
    // hashes, and a label list that is read and appended to under one name.
    WriteTable("a.ZELT", "a");
    // One real translation for entry 0 lets pack get as far as writing, which is why its expected
    // output begins with "translated 1 of 2 entries".
    tool.WriteFile("tr.json", "[\n{\"index\": 0, \"translation\": \"Los\"}\n]\n");
    fs::create_directory(tool.Path("w"));
    // Anyone may create and rename in w. A failure can then come only from the mode of the file
    // kept, not from its folder.
    fs::permissions(tool.Path("w"), fs::perms::all);
    const std::string denied = ": cannot write: Permission denied\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"export", "--format", "txt", "-o", "w/kept", "a.ZELT"}, "zelt: w/kept" + denied},
        {{"pack", "--template", "a.ZELT", "-o", "w/kept", "tr.json"},
         "translated 1 of 2 entries\nzelt: w/kept" + denied},
        {{"labels", "--unmatched", "w/kept", "a.ZELT"}, "zelt: w/kept" + denied},
        {{"crack", "--pattern", "x", "--labels", "w/kept", "--append-to", "w/kept", "a.ZELT"},
         "zelt: " + tool.Path("w/kept") + denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // Written first and made read-only after, since the mode would stop a test run by an
        // ordinary user from filling the file.
        tool.WriteFile("w/kept", kList);
        fs::permissions(tool.Path("w/kept"),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::optional<ProcessResult> result = RunZeltBoundByModes(tool, c.arguments);
        if (!result) GTEST_SKIP() << "nobody cannot reach the tool directory";
        EXPECT_EQ(result->exitCode, 1);
        EXPECT_EQ(result->err, c.err);
        EXPECT_EQ(tool.ReadFile("w/kept"), kList);
        EXPECT_EQ(fs::status(tool.Path("w/kept")).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // Only kept itself may be in the folder: no temporary file, and no backup from crack, may
        // remain after the failure.
        EXPECT_EQ(std::distance(fs::directory_iterator(tool.Path("w")), fs::directory_iterator()),
                  1);
        // The next pass writes this file again, which an ordinary user could not do over a
        // read-only one. Removing it needs write permission on the folder alone.
        fs::remove(tool.Path("w/kept"));
    }
}

// An output named by a link replaces the link, not the file it leads to: that file being one
// its user may not write loses nothing and refuses nothing. So for crack's backup of the list.
TEST_F(ZeltProcess, AnOutputThatIsALinkToAFileItMayNotWriteReplacesTheLink) {
    WriteTable("a.ZELT", "a");
    tool.WriteFile("kept", kList);
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(tool.Path("kept"), readOnly);
    fs::create_directory(tool.Path("w"));
    fs::permissions(tool.Path("w"), fs::perms::all);
    // link is the name that is made a link before the run. replaced tells whether it must be a
    // regular file afterwards; for crack's backup name the link is expected to stay, and the run
    // to succeed all the same.
    const struct {
        std::vector<std::string> arguments;
        std::string link;
        bool replaced;
    } cases[] = {
        {{"export", "--format", "txt", "-o", "w/link", "a.ZELT"}, "w/link", true},
        {{"crack", "--pattern", "x", "--labels", "w/list", "--append-to", "w/list", "a.ZELT"},
         "w/list.bak",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        tool.WriteFile("w/list", kList);
        // All bits less the three execute bits leave 0666, so the list can be read and written by
        // whichever user the run has. Nothing but the link's target is then closed to it.
        fs::permissions(tool.Path("w/list"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
        // The target of a link is resolved from the folder holding the link, so ../kept seen from
        // w is kept in the tool directory.
        fs::create_symlink("../kept", tool.Path(c.link));
        const std::optional<ProcessResult> result = RunZeltBoundByModes(tool, c.arguments);
        if (!result) GTEST_SKIP() << "nobody cannot reach the tool directory";
        EXPECT_EQ(result->exitCode, 0) << result->err;
        EXPECT_EQ(fs::is_symlink(tool.Path(c.link)), !c.replaced);
        // Both the content and the mode of the target are checked, as following the link could
        // change either.
        EXPECT_EQ(tool.ReadFile("kept"), kList);
        EXPECT_EQ(fs::status(tool.Path("kept")).permissions(), readOnly);
        // create_symlink fails on a name that exists, and what the run made in w may belong to
        // another user. Starting from an empty, open folder avoids both.
        fs::remove_all(tool.Path("w"));
        fs::create_directory(tool.Path("w"));
        fs::permissions(tool.Path("w"), fs::perms::all);
    }
}

// An installed zelt whose data folder is closed to its user is still an installed one: the
// user's own list serves, and without one the installed list is named with the reason.
TEST_F(ZeltProcess, AnInstalledListBehindAClosedFolderIsNamed) {
    WriteTable("a.ZELT", "a");
    const std::string bin = tool.Path("inst/") + std::string(kInstallBinName) + "/";
    // lexically_normal folds the ".." steps by text alone, without looking at the disk. The
    // expected message is built from this path, so it must have the folded form that zelt prints.
    const fs::path data =
        (fs::path(bin) / kInstallBinToData / "velmora-zelt-parser").lexically_normal();
    fs::create_directories(bin);
    fs::create_directories(data);
    // The copy is what runs here. The list that SetUp wrote still lies in the tool directory, yet
    // the first case must fail, so that list does not serve the installed program.
    fs::copy_file(tool.Path("zelt"), bin + "zelt");
    tool.WriteFile(fs::relative(data / "LabelNames.list", tool.Dir()).string(), kList);
    fs::create_directory(tool.Path("home"));
    // The run may belong to another user, who has to be able to create home/out.
    fs::permissions(tool.Path("home"), fs::perms::all);
    const std::string userList = "home/.local/share/velmora-zelt-parser/Projects/LabelNames.list";
    // The order matters: the user's list, once written, stays for the cases after it, so the case
    // without one comes first.
    const struct {
        const char* name;
        bool userList;
        int exitCode;
        std::string err;
    } cases[] = {
        {"NoUserList", false, 1,
         "zelt: " + (data / "LabelNames.list").string() +
             ": cannot read the installed label list: Permission denied\n"},
        {"UserList", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userList) tool.WriteFile(userList, kList);
        // With no permission at all the list can be neither opened nor looked up. That must be
        // told as "Permission denied", not taken as a sign that no list is installed.
        fs::permissions(data, fs::perms::none);
        const std::optional<ProcessResult> result = RunZeltBoundByModes(
            tool, {"export", "--format", "txt", "--output-dir", "home/out", "a.ZELT"}, bin + "zelt",
            tool.Path("home"));
        // The folder is opened again before the skip and the checks, so that no way out of the
        // test leaves a folder whose contents cannot be removed.
        fs::permissions(data, fs::perms::owner_all);
        if (!result) GTEST_SKIP() << "nobody cannot reach the tool directory";
        EXPECT_EQ(result->exitCode, c.exitCode);
        EXPECT_EQ(result->err, c.err);
        EXPECT_EQ(tool.ReadFile("home/out/a.ZELT.txt"), c.userList ? Exported("a") : "");
    }
}

// A system that grants no further thread (a limit on tasks; here each thread's stack would be
// larger than the address space) leaves the work to this thread: the output is the same.
TEST_F(ZeltProcess, ThreadsTheSystemRefusesLeaveTheOutputWhole) {
    if (kThreadSanitizer)
        GTEST_SKIP() << "the thread sanitizer cannot lay out its memory under a huge stack limit";
    if (!CanRefuseThreads()) GTEST_SKIP() << "the stack's hard limit is below the address space";
    // Enough entries for the export's chunks and the diff's slices, and a list long enough to be
    // split, to go to threads.
    std::vector<TextEntry> entries;
    std::string list;
    // Each label gets its own name and text, so a chunk that is lost, doubled or put out of order
    // changes the output.
    for (int k = 0; k < 140000; ++k) {
        const std::string name = "e" + std::to_string(k);
        entries.push_back({HashLabel(name), "text " + std::to_string(k)});
        list += name + "\r\n";
    }
    tool.WriteFile("big.list", list);
    tool.WriteFile("old.ZELT", MakeTable(entries));
    // One entry near the middle differs between the tables, which gives the diff something to
    // report away from either end.
    entries[70000].text = "changed";
    tool.WriteFile("new.ZELT", MakeTable(entries));
    // The grep text occurs in entry 1399, in 13990 to 13999 and in 139900 to 139999, 111 entries
    // in all. They lie far apart, so matches from different parts of the table have to be joined
    // in order.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"export", {"export", "--labels", "big.list", "--format", "po", "-o", "-", "new.ZELT"}},
        {"diff", {"diff", "--labels", "big.list", "old.ZELT", "new.ZELT"}},
        {"grep", {"grep", "--labels", "big.list", "text 1399", "new.ZELT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult threaded = RunZelt(tool, c.arguments);
        const ProcessResult alone = RunZeltWithoutThreads(tool, c.arguments);
        // The status is compared with that of the threaded run and not with 0, as the subcommands
        // do not share one meaning of success.
        EXPECT_EQ(alone.exitCode, threaded.exitCode) << alone.err;
        EXPECT_EQ(alone.err, threaded.err);
        // Two empty outputs would compare equal, so the first is required to hold something.
        EXPECT_FALSE(threaded.out.empty());
        // A plain truth test keeps a failure short. EXPECT_EQ would print both outputs, which here
        // run to many thousands of lines.
        EXPECT_TRUE(alone.out == threaded.out);
    }
}

// Under a limit on the address space (ulimit -v), a table that memory cannot hold fails alone,
// named, with the subcommand's own status; no thread aborts the process. /dev/zero is a stream
// without end; the grep's matching lines, every entry sharing one 16 KiB text, outgrow the cap.
TEST_F(ZeltProcess, ATableMemoryCannotHoldFailsAloneAndNamed) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    WriteTable("a.ZELT", "a");
    StringTableWriter writer;
    const std::string text(std::size_t{1} << 14, 'x');
    // The loop includes its bound and adds 32769 entries, one more than 32768, so that a second
    // slice exists. At 16 KiB a match, the lines come to more than 512 MiB, from a table of under
    // 300 KB because the text is stored once.
    for (std::uint32_t k = 0; k <= 1u << 15; ++k) writer.Add(k, text);  // two slices of entries
    tool.WriteFile("wide.ZELT", writer.Bytes());
    // The statuses differ by subcommand: verify ends with 1, while diff and grep end with 2. Where
    // outPart keeps its empty default the search below holds for any output.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
        const char* outPart = "";  // what the output still holds of the other tables
    } cases[] = {
        {"verify",
         {"verify", "-j", "2", "/dev/zero", "a.ZELT"},
         1,
         "zelt: /dev/zero: out of memory\n",
         "a.ZELT: ok, 2 entries"},
        {"diff", {"diff", "/dev/zero", "a.ZELT"}, 2, "zelt: /dev/zero: out of memory\n"},
        {"grep",
         {"grep", "-j", "2", "-F", "x", "wide.ZELT"},
         2,
         "zelt: wide.ZELT: out of memory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // prlimit sets the limit and then runs zelt in its own place, so the cap holds for zelt
        // and not for the test. The value is in bytes.
        std::vector<std::string> arguments = {"--as=" + std::to_string(kOneGiB / 4),
                                              tool.Path("zelt")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = RunInstalled(tool, "prlimit", arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_NE(result.out.find(c.outPart), std::string::npos) << result.out;
    }
}

// Under a file-size limit (ulimit -f), an export that outgrows it fails alone, named, and the
// other tables are still exported; zelt's export stays as it was, zelt2txt's keeps what it
// took, as the window's does.
TEST_F(ZeltProcess, AnExportPastTheFileSizeLimitFailsAloneAndNamed) {
    // In bytes, 65536. The text of big.ZELT alone fills it, so the label and the rest of the first
    // entry push the export past the limit.
    constexpr std::size_t kLimit = 64 << 10;
    WriteTable("a.ZELT", "a");
    WriteTable("big.ZELT", std::string(kLimit, 'x'));
    // 27 is the Linux error number EFBIG, whose text is the "File too large" that zelt prints. The
    // last field shows the difference between the tools: zelt keeps the earlier export, while
    // zelt2txt leaves the first 65536 bytes of the new one.
    const struct {
        std::vector<std::string> command;
        std::string err;
        std::string bigExport;  // what the big table's export holds afterwards
    } cases[] = {
        {{"zelt", "export", "--format", "txt", "-j", "1", "--output-dir", "out"},
         "zelt: out/big.ZELT.txt: cannot write: File too large\n",
         "an earlier export"},
        {{"zelt2txt", "--output-dir", "out"},
         "zelt2txt: I/O error 27.\n",
         Exported(std::string(kLimit, 'x')).substr(0, kLimit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.front());
        fs::remove_all(tool.Path("out"));
        // Both tools start with a file under the export's name, so what is left of it shows how
        // each one writes.
        tool.WriteFile("out/big.ZELT.txt", "an earlier export");
        std::vector<std::string> arguments = {"--fsize=" + std::to_string(kLimit),
                                              tool.Path(c.command.front())};
        arguments.insert(arguments.end(), c.command.begin() + 1, c.command.end());
        // The table that fails comes first, which shows that the one after it is still exported.
        arguments.insert(arguments.end(), {"big.ZELT", "a.ZELT"});
        const ProcessResult result = RunInstalled(tool, "prlimit", arguments);
        // Linux also sends SIGXFSZ at this limit, and by default that ends the process. An
        // ordinary status of 1 with a message means that the signal did not do so.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(tool.ReadFile("out/a.ZELT.txt"), Exported("a"));
        EXPECT_EQ(tool.ReadFile("out/big.ZELT.txt"), c.bigExport);
        EXPECT_EQ(std::distance(fs::directory_iterator(tool.Path("out")), fs::directory_iterator()),
                  2);
    }
}

// The output folder keeps paths relative to each folder operand, so de/en.ZELT and fr/en.ZELT both
// lead to out/en.ZELT.txt. The first operand gets the name and the second is refused by name,
// whether the folders or the files themselves are given.
TEST_F(ZeltProcess, TablesOfOneNameDoNotOverwriteEachOthersExport) {
    WriteTable("de/en.ZELT", "de");
    WriteTable("fr/en.ZELT", "fr");
    for (const std::vector<std::string>& operands :
         {std::vector<std::string>{"de", "fr"}, {"de/en.ZELT", "fr/en.ZELT"}}) {
        SCOPED_TRACE(operands.front());
        // An export from the first pass would otherwise hide a second pass that wrote nothing.
        fs::remove_all(tool.Path("out"));
        std::vector<std::string> arguments = {"export", "--format", "txt", "--output-dir", "out"};
        arguments.insert(arguments.end(), operands.begin(), operands.end());
        const ProcessResult result = RunZelt(tool, arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "zelt: fr/en.ZELT: its export out/en.ZELT.txt is that of de/en.ZELT "
                  "already; export it on its own\n");
        EXPECT_EQ(tool.ReadFile("out/en.ZELT.txt"), Exported("de"));
    }
}

TEST_F(ZeltProcess, VerifyTellsSoundTablesFromDamagedOnes) {
    WriteTable("sound.ZELT", "a");
    tool.WriteFile("cut.ZELT", CutTable());
    // Four entries with one fault of each kind. The header and entries take 8 + 4 * 8 = 40 bytes,
    // "shared" with its NUL 7 and the last text with its NUL 12, which gives the 59 bytes in the
    // message. The text that entries 1 and 2 of the writer share is stored once.
    StringTableWriter outside;
    outside.Add(1, "shared");
    outside.Add(2, "shared");
    outside.AddAt(3, 0x7FFFFFFF);
    // 0xC3 opens a two-byte UTF-8 sequence, and the space after it cannot continue one. The space
    // also ends the hex escape in the source.
    outside.Add(4, "not \xC3 UTF-8");
    tool.WriteFile("outside.ZELT", outside.Bytes());
    // Cut short inside its last text, which entries 1 and 2 share.
    StringTableWriter texts;
    texts.Add(1, "Yes");
    texts.Add(2, "Maybe");
    // The header and three entries take 32 bytes and "Yes" with its NUL 4 more, so offset 36 is
    // where "Maybe" begins. This entry therefore shares the text of the one before it.
    texts.AddAt(3, 8 + 3 * 8 + 4);
    const std::string whole = texts.Bytes();
    // The whole table is 42 bytes long. Dropping two removes the NUL and the last letter, leaving
    // 40 bytes that end in "Mayb", with two entries pointing at it.
    tool.WriteFile("text-cut.ZELT", whole.substr(0, whole.size() - 2));
    // A sound table prints its line on standard output and gives status 0. Damaged ones keep their
    // line there too, with the reasons on standard error, so the counts can be read apart from the
    // faults.
    const ProcessResult sound = RunZelt(tool, {"verify", "sound.ZELT"});
    EXPECT_EQ(sound.exitCode, 0);
    EXPECT_EQ(sound.out,
              "sound.ZELT: ok, 2 entries, 2 distinct hashes, 0 sharing a text, 0 overlapping, 0 "
              "not valid UTF-8, 0 past the end, 0 cut off\n");
    const ProcessResult damaged =
        RunZelt(tool, {"verify", "cut.ZELT", "outside.ZELT", "text-cut.ZELT"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out,
              "cut.ZELT: damaged, 1 of 2 entries, 1 distinct hash, 0 sharing a text, 0 "
              "overlapping, 0 not valid UTF-8, 0 past the end, 0 cut off\n"
              "outside.ZELT: damaged, 4 entries, 4 distinct hashes, 1 sharing a text, 0 "
              "overlapping, 1 not valid UTF-8, 1 past the end, 0 cut off\n"
              "text-cut.ZELT: damaged, 3 entries, 3 distinct hashes, 1 sharing a text, 0 "
              "overlapping, 0 not valid UTF-8, 0 past the end, 2 cut off\n");
    // Entries are numbered from 0, so "entry 2" of outside.ZELT is the third one added. Faults of
    // one kind are counted together and only the first is named.
    EXPECT_EQ(damaged.err,
              "zelt: cut.ZELT: entry 1 (offset 16): lies beyond the end of the file (record "
              "count 2)\n"
              "zelt: outside.ZELT: entry 2: 1 text begins at or past the end of the file (59 "
              "bytes), this the first\n"
              "zelt: text-cut.ZELT: entry 1: 2 texts run to the end of the file (40 bytes) with "
              "no NUL to close them: the file looks cut short\n");
}

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t AvailableMemoryBytes() {
    // If the file cannot be opened, getline fails at once and the function falls through to 0. The
    // caller compares the value with a minimum, so 0 leads to a skip.
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        unsigned long long kib = 0;
        // sscanf returns 1 only on the line whose literal start matches and whose number could be
        // read. The file gives kB in units of 1024 bytes, hence the factor.
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) return kib * 1024;
    }
    return 0;
}

// A record count the window refuses is damage even when the file holds every entry it counts:
// a sparse file of 4 GiB, whose holes read as entries of hash 0 at offset 0.
TEST_F(ZeltProcess, VerifyFailsATableWhoseRecordCountIsTooLarge) {
    if (kShadowSanitizer) GTEST_SKIP() << "half a billion entries take minutes under the sanitizer";
    // 0x20000000 is 536870912, one more than the largest count allowed. Only the header is written
    // at first, so that the file exists for statfs to look at before it grows.
    tool.WriteFile("count.ZELT", MakeTableHeader(0x20000000u));
    const std::string path = tool.Path("count.ZELT");
    // On tmpfs every hole read is a page of memory that cannot be given back: 4 GiB of it.
    struct statfs where {};
    // struct is needed in the declaration above because a function has the same name; the leading
    // :: here calls that function.
    ASSERT_EQ(::statfs(path.c_str(), &where), 0);
    if (where.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the 4 GiB file would fill memory on tmpfs";
    // verify holds 8 bytes an entry beside the 4 GiB it maps: 8 GiB resident at its peak.
    if (AvailableMemoryBytes() < (std::uint64_t{12} << 30))
        GTEST_SKIP() << "verify of 4 GiB needs about 8 GiB of memory";
    // Header plus 8 bytes for each entry, 4 GiB and 8 bytes in all. The file then holds each entry
    // it counts, so the count itself is the only thing left to object to. Growing it adds holes
    // and keeps the header.
    fs::resize_file(path, 8 + std::uintmax_t{8} * 0x20000000u);
    const ProcessResult result = RunZelt(tool, {"verify", "count.ZELT"});
    // Removed before the checks, so that the large file is gone whatever they find.
    fs::remove(path);
    EXPECT_EQ(result.exitCode, 1);
    // Entries read from holes are all alike: one distinct hash, and all but the first, 536870911,
    // sharing its text. Offset 0 lies within the file, so none counts as past the end.
    EXPECT_EQ(result.out,
              "count.ZELT: damaged, 536870912 entries, 1 distinct hash, 536870911 sharing a "
              "text, 0 overlapping, 0 not valid UTF-8, 0 past the end, 0 cut off\n");
    EXPECT_EQ(result.err,
              "zelt: count.ZELT: record count 536870912 is too large (at most 536870911)\n");
}

// Damage to texts is reported but does not stop export or pack, unlike an entry table that is cut
// short. Both must end with 0 and say what was done with the damaged texts.
TEST_F(ZeltProcess, ExportAndPackTellOfTextsTheFileDoesNotHold) {
    StringTableWriter writer;
    writer.Add(HashLabel("menu.start"), "Yes");
    writer.AddAt(HashLabel("menu.quit"), 0x7FFFFFFF);
    writer.Add(HashLabel("last.line"), "Maybe");
    const std::string whole = writer.Bytes();
    // Three bytes fewer take the NUL and the last two letters of "Maybe", so the last entry reads
    // as "May" up to the end of the file. The entry before it points far outside and is the one
    // counted as past the end.
    tool.WriteFile("d.ZELT", whole.substr(0, whole.size() - 3));
    tool.WriteFile("tr.json", "[]");
    const std::string damage =
        "damaged: 1 text begins past the end of the file; 1 text runs to the end of the file "
        "with no NUL to close it; ";
    const ProcessResult exported = RunZelt(tool, {"export", "--format", "json", "d.ZELT"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_EQ(exported.err, "zelt: d.ZELT: " + damage +
                                "exported as the window reads them (zelt verify tells more)\n");
    // The shortened text is searched for with its closing quote and brace, so that "Maybe" would
    // not match.
    EXPECT_NE(tool.ReadFile("d.ZELT.json").find("\"text\": \"May\"}"), std::string::npos);
    const ProcessResult packed =
        RunZelt(tool, {"pack", "--template", "d.ZELT", "-o", "new.ZELT", "tr.json"});
    EXPECT_EQ(packed.exitCode, 0);
    // With an empty list of translations every entry is carried over, which is why 0 of 3 are
    // translated and the result can be compared with the original.
    EXPECT_EQ(packed.err, "translated 0 of 3 entries\nzelt: d.ZELT: " + damage +
                              "untranslated, they keep what the window reads of them (zelt "
                              "verify tells more)\n");
    const ProcessResult again =
        RunZelt(tool, {"export", "--format", "json", "-o", "-", "new.ZELT"});
    // The round trip: what the window reads of the damaged table must be what the new table holds,
    // entry for entry.
    EXPECT_EQ(again.out, tool.ReadFile("d.ZELT.json"));
}

TEST_F(ZeltProcess, HashHelpAndVersion) {
    const ProcessResult hash = RunZelt(tool, {"hash", "abc", "", "ABC"});
    EXPECT_EQ(hash.exitCode, 0);
    // abc and ABC give the same hash, so letter case does not count in a label.
    EXPECT_EQ(hash.out, "ED131F5B\n\nED131F5B\n");
    EXPECT_EQ(RunZelt(tool, {"--version"}).out, "zelt " ZELT_VERSION "\n");
    const ProcessResult help = RunZelt(tool, {"help"});
    EXPECT_EQ(help.exitCode, 0);
    // The line break and two spaces in front tie the match to an entry in the list of subcommands;
    // the bare word in a sentence would not do.
    for (const char* name : {"export", "verify", "hash"})
        EXPECT_NE(help.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    EXPECT_EQ(RunZelt(tool, {"help", "export"}).out, RunZelt(tool, {"export", "--help"}).out);
    // help is a subcommand too: asking for its help gives the overview, which tells of it.
    for (const char* about : {"help", "--help", "-h"}) {
        SCOPED_TRACE(about);
        const ProcessResult helpOfHelp = RunZelt(tool, {"help", about});
        EXPECT_EQ(helpOfHelp.exitCode, 0);
        EXPECT_EQ(helpOfHelp.out, help.out);
        EXPECT_EQ(helpOfHelp.err, "");
    }
}

TEST_F(ZeltProcess, OutputThatCannotBeWrittenFailsEverySubcommand) {
    WriteTable("t.ZELT", "Start");
    // Most of these outputs are short enough to sit in a buffer until the program ends. The
    // failure then shows only when the buffer is flushed, so each subcommand has to check that
    // last step as well.
    const std::vector<std::vector<std::string>> commands = {
        {"--version"},
        {"help"},
        {"hash", "abc"},
        {"verify", tool.Path("t.ZELT")},
        {"export", "--format", "tsv", "-o", "-", tool.Path("t.ZELT")},
        {"labels", tool.Path("t.ZELT")},
        {"labels", tool.Path("t.ZELT"), tool.Path("missing.ZELT")},  // failing for two reasons
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        // /dev/full accepts being opened and answers each write with "No space left on device", so
        // the failure is in the writing alone.
        const ProcessResult result = RunZelt(tool, command, "", "/dev/full");
        EXPECT_EQ(result.exitCode, 1);
        // A search and not an exact match, because the last command also reports its missing
        // table.
        EXPECT_NE(result.err.find("cannot write: No space left on device"), std::string::npos)
            << result.err;
    }
}

}  // namespace
