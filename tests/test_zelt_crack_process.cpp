// zelt labels and zelt crack as a user runs them: a list grown from a table's unnamed hashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "address_cap.h"
#include "label_hash.h"
#include "string_table_writer.h"
#include "test_cli_process_run.h"

extern char** environ;

namespace {

using Strings = std::vector<std::string>;

std::string Hex(const std::string& name) {
    return PlainDigits(HashLabel(name));
}

// The names planted in the table, as the patterns below find them.
const Strings kPlanted = {"npc_bob_07", "npc_kay_42", "quest_rome_3"};
// Its last line has no line end: menu.quit is never indexed until the list is mended.
const std::string kList = "menu.start\r\nmenu.quit";

class ZeltCrackProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        tool.WriteFile("L.list", kList);
        tool.WriteFile("names.txt", "bob\nkay\nal\n");
        tool.WriteFile("places.txt", "rome\r\noslo\r\n");
        std::vector<TextEntry> entries = {{HashLabel("menu.start"), "Start"},
                                          {HashLabel("menu.quit"), "Quit"},
                                          {0xFE96AC27u, "one of two names"},
                                          {0x12345678u, "found by no pattern"}};
        for (const std::string& name : kPlanted) entries.push_back({HashLabel(name), name});
        tool.WriteFile("game/a.ZELT", MakeTable(entries));
    }

    ToolDirFixture tool;
};

// Starts zelt with arguments in the tool directory, its standard error going to errPath (and
// standard output to outFd, or /dev/null) without waiting for it; -1 when it cannot be started.
pid_t SpawnZelt(const ToolDirFixture& tool, const Strings& arguments, const std::string& errPath,
                int outFd = -1) {
    const std::string program = tool.Path("zelt");
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, tool.Dir().c_str());
    // SIGPIPE as a shell leaves it, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

TEST_F(ZeltCrackProcess, LabelsReportsTheTablesAndWritesTheUnnamedHashes) {
    tool.WriteFile("game/sub/b.zelt", MakeTable({{HashLabel("menu.start"), "Start"}}));
    const ProcessResult result =
        RunZelt(tool, {"labels", "--labels", "L.list", "--unmatched", "u.txt", "game"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "game/a.ZELT: 7 entries, 7 distinct hashes, 1 named, 6 unnamed\n"
              "game/sub/b.zelt: 1 entry, 1 distinct hash, 1 named, 0 unnamed\n"
              "total: 2 tables, 8 entries, 7 distinct hashes, 1 named, 6 unnamed\n"
              "L.list: 2 lines, 1 indexed; 0 unused, 0 repeats, 0 case-only duplicates, 0 "
              "collisions; the last line is never used\n"
              "L.list:2: the last line is never indexed, so never used: [menu.quit]; end the "
              "list with an empty line\n");
    EXPECT_EQ(tool.ReadFile("u.txt"),
              "12345678\n2C429BFF\n5A5A2F0E\n7C577168\n81F8F54A\n"
              "FE96AC27\n");
}

TEST_F(ZeltCrackProcess, LabelsFailsOnlyForFilesItCannotRead) {
    StringTableWriter cut;
    cut.SetRecordCount(2);
    cut.AddAt(HashLabel("menu.start"), 0);
    tool.WriteFile("game/cut.ZELT", cut.Bytes());
    const ProcessResult partly = RunZelt(tool, {"labels", "--labels", "L.list", "game"});
    EXPECT_EQ(partly.exitCode, 1);
    EXPECT_EQ(partly.err,
              "zelt: game/cut.ZELT: entry 1 (offset 16): lies beyond the end of the file "
              "(record count 2)\n");
    EXPECT_EQ(partly.out.substr(0, partly.out.find('\n')),
              "game/a.ZELT: 7 entries, 7 distinct hashes, 1 named, 6 unnamed");

    const ProcessResult noList =
        RunZelt(tool, {"labels", "--labels", "gone.list", "--unmatched", "u.txt", "game"});
    EXPECT_EQ(noList.exitCode, 1);
    EXPECT_EQ(noList.err, "zelt: gone.list: cannot open: No such file or directory\n");
    EXPECT_EQ(noList.out, "");
    EXPECT_FALSE(tool.Exists("u.txt"));
}

TEST_F(ZeltCrackProcess, CrackRecoversThePlantedNamesAndGrowsTheList) {
    ::chmod(tool.Path("L.list").c_str(), 0600);
    const ProcessResult result = RunZelt(tool, {"crack",
                                                "--words",
                                                "names.txt",
                                                "--words",
                                                "places.txt",
                                                "--pattern",
                                                "npc_{w:names}_{d2}",
                                                "--pattern",
                                                "quest_{w:places}_?d",
                                                "--pattern",
                                                "TXT_{QNVVBY_P|BJFV80T7}",
                                                "--labels",
                                                "L.list",
                                                "--append-to",
                                                "L.list",
                                                "--threads",
                                                "2",
                                                "-o",
                                                "hits.txt",
                                                "game"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(tool.ReadFile("hits.txt"),
              "2C429BFF\tnpc_bob_07\n"
              "5A5A2F0E\tnpc_kay_42\n"
              "81F8F54A\tquest_rome_3\n"
              "FE96AC27\tTXT_BJFV80T7\n"
              "FE96AC27\tTXT_QNVVBY_P\n");
    const std::string counted = "zelt: 4 of 6 hashes hit, 322 candidates tried in ";
    EXPECT_EQ(result.err.substr(0, counted.size()), counted);
    EXPECT_NE(result.err.find("\nzelt: L.list: 3 names appended, the list as it was kept in "
                              "L.list.bak; left out: 1 hash with more than one name\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tool.ReadFile("L.list.bak"), kList);
    EXPECT_EQ(tool.ReadFile("L.list"),
              "menu.start\r\nmenu.quit\r\nnpc_bob_07\r\nnpc_kay_42\r\nquest_rome_3\r\n\r\n");
    for (const char* file : {"L.list", "L.list.bak"}) {
        struct stat info {};
        ASSERT_EQ(::stat(tool.Path(file).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << file << " is as private as the list was";
    }

    // The grown list names all that was found, the mended last line too.
    const ProcessResult after = RunZelt(tool, {"labels", "--labels", "L.list", "game"});
    EXPECT_EQ(after.out.substr(0, after.out.find('\n')),
              "game/a.ZELT: 7 entries, 7 distinct hashes, 5 named, 2 unnamed");
    // Found again, the names are in the list already: it is left as it was.
    tool.WriteFile("hits.hex", Hex("npc_bob_07") + "\n");
    const std::string grown = tool.ReadFile("L.list");
    const ProcessResult known =
        RunZelt(tool, {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}",
                       "--hashes", "hits.hex", "--append-to", "L.list"});
    EXPECT_EQ(known.exitCode, 0);
    EXPECT_EQ(known.out, Hex("npc_bob_07") + "\tnpc_bob_07\n");
    EXPECT_NE(known.err.find("zelt: L.list: no name to append, the list is left as it was; left "
                             "out: 1 hash the list names already\n"),
              std::string::npos)
        << known.err;
    EXPECT_EQ(tool.ReadFile("L.list"), grown);
    EXPECT_EQ(tool.ReadFile("L.list.bak"), kList) << "no new backup when nothing changes";
}

TEST_F(ZeltCrackProcess, BadInputIsOneLineAndNothingIsWritten) {
    tool.WriteFile("empty.txt", "");
    tool.WriteFile("bad.hex", "FE96AC27\nFE96AC2\n");
    tool.WriteFile("good.hex", "FE96AC27\n");
    const Strings to = {"-o", "out.txt", "--append-to", "L.list"};
    const struct {
        Strings arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--words", "names.txt", "--pattern", "quest_{w", "--hashes", "good.hex"},
         2,
         "zelt: pattern 'quest_{w': unclosed brace at position 7"},
        {{"--pattern", "ok", "--pattern", "{a||b}", "--hashes", "good.hex"},
         2,
         "zelt: pattern '{a||b}': empty alternative at position 4"},
        {{"--pattern", "ui_?x", "--hashes", "good.hex"},
         2,
         "zelt: pattern 'ui_?x': unknown placeholder ?x at position 4"},
        {{"--pattern", "n{99-10}", "--hashes", "good.hex"},
         2,
         "zelt: pattern 'n{99-10}': reversed range {99-10} at position 2"},
        {{"--pattern", "?l?l?l?l?l?l?l?l?l?l", "--hashes", "good.hex"},
         2,
         "zelt: pattern '?l?l?l?l?l?l?l?l?l?l': 141167095653376 candidates, more than 10^13; "
         "--force searches them"},
        {{"--pattern", "x{w}", "--hashes", "good.hex"},
         2,
         "zelt: pattern 'x{w}': no word list for {w} at position 2"},
        {{"--words", "nope.txt", "--pattern", "x{w}", "--hashes", "good.hex"},
         1,
         "zelt: nope.txt: cannot open word list: No such file or directory"},
        {{"--words", "empty.txt", "--pattern", "x{w}", "--hashes", "good.hex"},
         1,
         "zelt: empty.txt: no words in the list"},
        {{"--words", "game", "--pattern", "x{w}", "--hashes", "good.hex"},
         1,
         "zelt: game: is a directory, not a word list"},
        {{"--pattern", "x", "--hashes", "bad.hex"},
         1,
         "zelt: bad.hex:2: not a label hash of 8 hexadecimal digits: 'FE96AC2'"},
        {{"--pattern", "x", "--labels", "gone.list", "game"},
         1,
         "zelt: gone.list: cannot open: No such file or directory"},
        {{"--hashes", "good.hex"}, 2, "zelt crack: no --pattern given (see zelt crack --help)"},
        {{"--pattern", "x"},
         2,
         "zelt crack: no targets: give --hashes FILE or FILE|DIR (see zelt crack --help)"},
        {{"--pattern", "x", "--hashes", "good.hex", "game"},
         2,
         "zelt crack: --hashes and FILE|DIR cannot be used together (see zelt crack --help)"},
        {{"--pattern", "x", "--threads", "0", "game"},
         2,
         "zelt crack: option --threads needs a number from 1 to 1024, not '0' (see zelt crack "
         "--help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Strings arguments = {"crack"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), to.begin(), to.end());
        const ProcessResult result = RunZelt(tool, arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(tool.Exists("out.txt"));
        EXPECT_FALSE(tool.Exists("L.list.bak"));
        EXPECT_EQ(tool.ReadFile("L.list"), kList);
    }
    const ProcessResult labels = RunZelt(tool, {"labels", "--format", "xml", "game"});
    EXPECT_EQ(labels.exitCode, 2);
    EXPECT_EQ(labels.err,
              "zelt labels: unknown format 'xml': text, json (see zelt labels --help)\n");
}

// A name found for the hash of the list's last line, which is never indexed: the list is ended
// with an empty line so that the line counts, and no second copy of it is added.
TEST_F(ZeltCrackProcess, AFoundNameOnTheLastLineGetsItIndexed) {
    tool.WriteFile("quit.hex", Hex("menu.quit") + "\n");
    const ProcessResult result = RunZelt(
        tool, {"crack", "--pattern", "menu.quit", "--hashes", "quit.hex", "--append-to", "L.list"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find("\nzelt: L.list: no name to append, but the list now ends with an "
                              "empty line, so that its last line, a name found, is indexed, the "
                              "list as it was kept in L.list.bak; left out: 1 hash the list "
                              "names already\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tool.ReadFile("L.list"), "menu.start\r\nmenu.quit\r\n\r\n");
    EXPECT_EQ(tool.ReadFile("L.list.bak"), kList);

    // A last line ended by a lone CR in a list of LF lines: an LF after it would make the two
    // one CR LF line end, and the last line would stay unindexed.
    tool.WriteFile("cr.list", "menu.start\nmenu.quit\r");
    const ProcessResult cr = RunZelt(tool, {"crack", "--pattern", "menu.quit", "--hashes",
                                            "quit.hex", "--append-to", "cr.list"});
    EXPECT_EQ(cr.exitCode, 0) << cr.err;
    EXPECT_EQ(tool.ReadFile("cr.list"), "menu.start\nmenu.quit\r\r");
    const ProcessResult again = RunZelt(tool, {"crack", "--pattern", "menu.quit", "--hashes",
                                               "quit.hex", "--append-to", "cr.list"});
    EXPECT_NE(again.err.find("zelt: cr.list: no name to append, the list is left as it was"),
              std::string::npos)
        << again.err;
}

// Two searches that end at once each append their name: the second reads the list the first
// has grown.
TEST_F(ZeltCrackProcess, TwoSearchesAppendingToOneListKeepBothNames) {
    tool.WriteFile("bob.hex", Hex("npc_bob_07") + "\n");
    tool.WriteFile("kay.hex", Hex("npc_kay_42") + "\n");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        tool.WriteFile("L.list", kList);
        std::vector<pid_t> pids;
        for (const char* hashes : {"bob.hex", "kay.hex"}) {
            const pid_t pid =
                SpawnZelt(tool,
                          {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}",
                           "--hashes", hashes, "--append-to", "L.list"},
                          "/dev/null");
            ASSERT_GE(pid, 0);
            pids.push_back(pid);
        }
        for (const pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string list = tool.ReadFile("L.list");
        EXPECT_NE(list.find("npc_bob_07\r\n"), std::string::npos) << list;
        EXPECT_NE(list.find("npc_kay_42\r\n"), std::string::npos) << list;
    }
}

// Another append locks the list for the moment it renames its grown list into place: a search
// that reads the list then waits for it, instead of failing for a list "locked".
TEST_F(ZeltCrackProcess, AListLockedForAMomentByAnotherAppendIsWaitedFor) {
    tool.WriteFile("bob.hex", Hex("npc_bob_07") + "\n");
    const int held = ::open(tool.Path("L.list").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t pid = SpawnZelt(tool,
                                {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}",
                                 "--hashes", "bob.hex", "--append-to", "L.list"},
                                tool.Path("err.txt"));
    ASSERT_GE(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(held);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tool.ReadFile("err.txt");
    EXPECT_EQ(tool.ReadFile("L.list"), "menu.start\r\nmenu.quit\r\nnpc_bob_07\r\n\r\n");
}

// Every other reader of the list waits out that moment too, and gives what it gives unlocked.
TEST_F(ZeltCrackProcess, ReadersOfAListLockedForAMomentWaitForIt) {
    const struct {
        const char* what;
        Strings arguments;
    } cases[] = {
        {"export", {"export", "--labels", "L.list", "--format", "csv", "-o", "-", "game/a.ZELT"}},
        {"labels", {"labels", "--labels", "L.list", "game/a.ZELT"}},
        {"grep", {"grep", "--labels", "L.list", "Start", "game/a.ZELT"}},
        {"crack from the list",
         {"crack", "--labels", "L.list", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}",
          "game/a.ZELT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult unlocked = RunZelt(tool, c.arguments);
        ASSERT_EQ(unlocked.exitCode, 0) << unlocked.err;
        const int held = ::open(tool.Path("L.list").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::thread release([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::close(held);
        });
        const ProcessResult locked = RunZelt(tool, c.arguments);
        release.join();
        EXPECT_EQ(locked.exitCode, 0) << locked.err;
        EXPECT_EQ(locked.err.find("locked"), std::string::npos) << locked.err;
        EXPECT_EQ(locked.out, unlocked.out);
    }
}

// What would only fail after the search, or lose a file, is refused before it starts.
TEST_F(ZeltCrackProcess, OutputsThatWouldLoseAFileAreRefusedBeforeTheSearch) {
    tool.WriteFile("nul.list", std::string("menu.start\0menu.quit\r\n", 22));
    const std::string table = tool.ReadFile("game/a.ZELT");
    const struct {
        Strings arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"--append-to", "nul.list", "game"},
         1,
         "zelt: nul.list: has a NUL byte at offset 10, and lines after it are never read; "
         "nothing appended\n"},
        {{"-o", "game/a.ZELT", "game"},
         2,
         "zelt crack: -o game/a.ZELT is the input game/a.ZELT, which writing would replace; "
         "write to another file (see zelt crack --help)\n"},
        {{"-o", "L.list.bak", "--append-to", "L.list", "game"},
         2,
         "zelt crack: -o L.list.bak is where --append-to keeps the list as it was; write to "
         "another file (see zelt crack --help)\n"},
        {{"-o", "./L.list.bak", "--append-to", "L.list", "game"},
         2,
         "zelt crack: -o ./L.list.bak is where --append-to keeps the list as it was; write to "
         "another file (see zelt crack --help)\n"},
        // The list grows in the file a link leads to.
        {{"--words", "names.txt", "--append-to", "names-link", "game"},
         2,
         "zelt crack: --append-to names-link is the input names.txt, which writing would "
         "replace; write to another file (see zelt crack --help)\n"},
        // The list as it was replaces what its backup's name holds.
        {{"--words", "extra.list.bak", "--append-to", "extra.list", "game"},
         2,
         "zelt crack: --append-to extra.list keeps the list as it was in extra.list.bak, "
         "which is the input extra.list.bak; append to another list (see zelt crack --help)\n"},
    };
    std::filesystem::create_symlink("names.txt", tool.Path("names-link"));
    tool.WriteFile("extra.list", "menu.start\n");
    tool.WriteFile("extra.list.bak", "quit\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        Strings arguments = {"crack", "--pattern", "menu.quit", "--labels", "L.list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = RunZelt(tool, arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(tool.ReadFile("game/a.ZELT"), table);
        EXPECT_EQ(tool.ReadFile("L.list"), kList);
        EXPECT_FALSE(tool.Exists("L.list.bak"));
        EXPECT_EQ(tool.ReadFile("names.txt"), "bob\nkay\nal\n");
        EXPECT_EQ(tool.ReadFile("extra.list.bak"), "quit\n");
    }
}

TEST_F(ZeltCrackProcess, AnOutputItCannotWriteIsFoundOutBeforeTheSearch) {
    tool.WriteFile("good.hex", "FE96AC27\n");
    const std::string longList(252, 'l');  // its backup's name would be too long
    tool.WriteFile(longList, kList);
    const struct {
        Strings output;
        std::string named;
    } cases[] = {
        {{"-o", "nowhere/hits.txt"}, "nowhere/hits.txt: "},
        {{"--append-to", longList}, longList + ".bak: cannot write: File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        Strings arguments = {"crack", "--pattern", "x", "--hashes", "good.hex"};
        arguments.insert(arguments.end(), c.output.begin(), c.output.end());
        const ProcessResult result = RunZelt(tool, arguments);
        EXPECT_EQ(result.exitCode, 1);
        // One line, and no count line after it: no candidate was tried.
        EXPECT_EQ(result.err.find("zelt: " + c.named), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
    EXPECT_FALSE(tool.Exists("nowhere"));
    EXPECT_EQ(tool.ReadFile(longList), kList);
}

// Inputs that --append-to must not grow: the hash list it reads, or a FIFO, which would be
// read as empty and then written to as if it were the list.
TEST_F(ZeltCrackProcess, AppendingToAHashListOrAFifoIsRefused) {
    tool.WriteFile("quit.hex", Hex("menu.quit") + "\n");
    ASSERT_EQ(::mkfifo(tool.Path("fifo").c_str(), 0600), 0);
    const struct {
        std::string list;
        int exitCode;
        std::string err;
    } cases[] = {
        {"quit.hex", 2,
         "zelt crack: --append-to quit.hex is the input quit.hex, which writing would replace; "
         "write to another file (see zelt crack --help)\n"},
        {"fifo", 1, "zelt: fifo: is not a regular file, which --append-to needs to grow\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const ProcessResult result = RunZelt(tool, {"crack", "--pattern", "menu.quit", "--hashes",
                                                    "quit.hex", "--append-to", c.list});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(tool.ReadFile("quit.hex"), Hex("menu.quit") + "\n");
    EXPECT_FALSE(tool.Exists("fifo.bak"));
}

// A backup that cannot hold the list as it was is refused before the search: a FIFO without a
// reader would hold the append for ever, with Ctrl-C and SIGTERM held off; /dev/null would lose
// the list; a folder would fail the append only after the search.
TEST_F(ZeltCrackProcess, ABackupThatIsNoRegularFileIsRefusedBeforeTheSearch) {
    tool.WriteFile("quit.hex", Hex("menu.quit") + "\n");
    const std::string bak = tool.Path("L.list.bak");
    const struct {
        std::string what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0); }},
        {"a link to /dev/null", [&] { std::filesystem::create_symlink("/dev/null", bak); }},
        {"a folder", [&] { std::filesystem::create_directory(bak); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool.WriteFile("L.list", kList);
        c.make();
        const pid_t pid = SpawnZelt(
            tool,
            {"crack", "--pattern", "menu.quit", "--hashes", "quit.hex", "--append-to", "L.list"},
            tool.Path("err.txt"));
        ASSERT_GE(pid, 0);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "still running after 20 s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(tool.ReadFile("err.txt"),
                  "zelt: L.list.bak: is not a regular file, which --append-to needs to keep the "
                  "list as it was\n");
        EXPECT_EQ(tool.ReadFile("L.list"), kList);
        std::filesystem::remove(bak);
    }
}

// A word or hash list without end (/dev/zero) is read no further than memory allows: under a
// cap on the address space the run fails at once, naming the list, and writes nothing.
TEST_F(ZeltCrackProcess, AnEndlessListFailsNamedWhereMemoryEnds) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    tool.WriteFile("good.hex", "FE96AC27\n");
    const Strings cases[] = {
        {"--words", "/dev/zero", "--pattern", "x{w}", "--hashes", "good.hex"},
        {"--words", "names.txt", "--pattern", "x{w}", "--hashes", "/dev/zero"},
    };
    for (const Strings& c : cases) {
        SCOPED_TRACE(c[1] + " " + c[5]);
        Strings arguments = {"--as=" + std::to_string(kOneGiB / 4), tool.Path("zelt"), "crack",
                             "-o", "out.txt"};
        arguments.insert(arguments.end(), c.begin(), c.end());
        const ProcessResult result = RunInstalled(tool, "prlimit", arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "zelt: /dev/zero: out of memory\n");
        EXPECT_FALSE(tool.Exists("out.txt"));
    }
}

// A system that grants no further thread (a limit on tasks; here every thread's stack would be
// larger than the address space) leaves the work to the threads it did start, the calling one
// at least: the run is slower, not aborted.
TEST_F(ZeltCrackProcess, ThreadsTheSystemRefusesLeaveTheWorkToTheOthers) {
    if (kThreadSanitizer)
        GTEST_SKIP() << "the thread sanitizer cannot lay out its memory under a huge stack limit";
    if (!CanRefuseThreads()) GTEST_SKIP() << "the stack's hard limit is below the address space";
    tool.WriteFile("bob.hex", Hex("npc_bob_07") + "\n");
    tool.WriteFile("game/sub/b.zelt", MakeTable({{HashLabel("menu.start"), "Start"}}));
    std::string big = "menu.start\r\n";
    for (int k = 0; big.size() < (std::size_t{3} << 20); ++k)
        big += "n" + std::to_string(k) + "\r\n";
    tool.WriteFile("big.list", big);
    const struct {
        std::string what;
        Strings arguments;
        std::string firstLine;
    } cases[] = {
        {"the search and its watch",
         {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}", "--hashes", "bob.hex",
          "--threads", "4"},
         Hex("npc_bob_07") + "\tnpc_bob_07"},
        {"tables read at once",
         {"labels", "--labels", "L.list", "-j", "4", "game"},
         "game/a.ZELT: 7 entries, 7 distinct hashes, 1 named, 6 unnamed"},
        {"a list split in parts",
         {"labels", "--labels", "big.list", "game/a.ZELT"},
         "game/a.ZELT: 7 entries, 7 distinct hashes, 1 named, 6 unnamed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult result = RunZeltWithoutThreads(tool, c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.substr(0, result.out.find('\n')), c.firstLine);
    }
}

TEST_F(ZeltCrackProcess, AFullStandardOutputIsNamedAsSuch) {
    tool.WriteFile("t.hex", Hex("npc_bob_07") + "\n");
    const ProcessResult result = RunZelt(
        tool,
        {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}", "--hashes", "t.hex"},
        "", "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.find("zelt: standard output: cannot write: No space left on device\n"), 0u)
        << result.err;
}

// True once the process blocks SIGINT in its main thread: from then on Ctrl-C is its to handle.
bool Blocks(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) != 0;
    }
    return false;
}

// Ctrl-C, SIGTERM as kill and timeout send it, and SIGHUP as a closed terminal sends it.
TEST_F(ZeltCrackProcess, ASignalStopsTheSearchAndTheHitsSoFarAreWritten) {
    const struct {
        int signal;
        int exitCode;
        std::string said;
    } cases[] = {{SIGINT, 130, ", stopped by Ctrl-C\n"},
                 {SIGTERM, 143, ", stopped by SIGTERM\n"},
                 {SIGHUP, 129, ", stopped by SIGHUP\n"}};
    tool.WriteFile("t.hex", Hex("npc_bob_07") + "\n" + Hex("menu.quit") + "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // The first pattern finds its name at once; the second would run for hours, finding
        // names of chance, which sort after it.
        const pid_t pid =
            SpawnZelt(tool,
                      {"crack", "--words", "names.txt", "--pattern", "npc_{w:names}_{d2}",
                       "--pattern", "zz_?a?a?a?a?a?a?a?a?a", "--force", "--hashes", "t.hex",
                       "--threads", "2", "--append-to", "L.list", "-o", "hits.txt"},
                      tool.Path("err.txt"));
        ASSERT_GE(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Blocks(pid, c.signal) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Time for the first pattern, which takes a few microseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string hits = tool.ReadFile("hits.txt");
        EXPECT_EQ(hits.substr(0, hits.find('\n') + 1), Hex("npc_bob_07") + "\tnpc_bob_07\n");
        const std::string err = tool.ReadFile("err.txt");
        EXPECT_NE(err.find(c.said + "zelt: L.list: left as it was, the search was stopped\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(tool.ReadFile("L.list"), kList);
        EXPECT_FALSE(tool.Exists("L.list.bak"));
    }
}

// A signal the run was started with ignored stays ignored, as a shell ignores SIGINT for a
// background job so that Ctrl-C reaches only the foreground; the other one still stops it.
TEST_F(ZeltCrackProcess, ASignalIgnoredAtTheStartDoesNotStopTheSearch) {
    const struct {
        int ignored, stopping, exitCode;
        std::string said;
    } cases[] = {{SIGINT, SIGTERM, 143, ", stopped by SIGTERM\n"},
                 {SIGTERM, SIGINT, 130, ", stopped by Ctrl-C\n"},
                 {SIGHUP, SIGINT, 130, ", stopped by Ctrl-C\n"}};
    tool.WriteFile("t.hex", Hex("menu.quit") + "\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Ignored here for the moment of the spawn, so that zelt starts with it ignored.
        struct sigaction ignore {
        }, before{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ASSERT_EQ(::sigaction(c.ignored, &ignore, &before), 0);
        const pid_t pid = SpawnZelt(tool,
                                    {"crack", "--pattern", "zz_?a?a?a?a?a?a?a?a?a", "--force",
                                     "--hashes", "t.hex", "--threads", "2", "-o", "hits.txt"},
                                    tool.Path("err.txt"));
        ::sigaction(c.ignored, &before, nullptr);
        ASSERT_GE(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Blocks(pid, c.stopping) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(pid, c.ignored);
        // Time for a search the ignored signal stopped to end, which takes a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, c.stopping);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string err = tool.ReadFile("err.txt");
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

// A reader of the hits that leaves early, as `| head` does, makes their write fail; the names
// found are still appended, and the run says so instead of ending silently by SIGPIPE.
TEST_F(ZeltCrackProcess, AReaderThatLeavesEarlyStillLetsTheListGrow) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const pid_t pid =
        SpawnZelt(tool,
                  {"crack", "--words", "names.txt", "--words", "places.txt", "--pattern",
                   "npc_{w:names}_{d2}", "--pattern", "quest_{w:places}_{d}", "--labels", "L.list",
                   "--append-to", "L.list", "game"},
                  tool.Path("err.txt"), ends[1]);
    ::close(ends[1]);
    ASSERT_GE(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = tool.ReadFile("err.txt");
    EXPECT_EQ(err.find("zelt: standard output: cannot write: Broken pipe\n"), 0u) << err;
    EXPECT_NE(err.find("zelt: L.list: 3 names appended"), std::string::npos) << err;
    EXPECT_EQ(tool.ReadFile("L.list"),
              kList + "\r\n" + "npc_bob_07\r\nnpc_kay_42\r\nquest_rome_3\r\n\r\n");
}

}  // namespace
