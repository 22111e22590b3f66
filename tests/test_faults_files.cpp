// The run against a real file system that fails it: missing or wrong directories, a full disk,
// locks held by other processes, and files that vanish or are directories.

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "label_hash.h"
#include "test_faults_common.h"

namespace {

namespace fs = std::filesystem;

// Written as the export before each case runs, so a failure before the export is opened can be
// told from one that has already emptied it.
constexpr char kPrevious[] = "an earlier export\r\n";
// The label abc is left out, so the table entry with its hash is exported under the number
// 0xED131F5B instead.
const std::string kList = "HELLO\r\nlast\r\n";

// What the export holds after the run.
enum class Export { Untouched, Absent, Complete, StillTheLink };

struct Scene {
    TempToolDir& dir;
    std::string table;
    RecordingView& view;
};

struct FaultCase {
    const char* name;
    // Runs before the conversion; returns null where no lock is held.
    std::function<std::unique_ptr<LockHolder>(Scene&)> arrange;
    // A function because the paths are known only once the temporary directory exists; an empty
    // result means the run succeeds.
    std::function<std::string(const Scene&)> message;
    Export exportHolds;
    // When true, the table must be lockable again after the run; false where it is removed or
    // replaced by a fifo.
    bool tableRemains = true;
    std::size_t rows = 0;  // rows added before the failure
};

std::string CannotOpen(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

// The lock is checked before the run, since without it a lock case would test an ordinary
// conversion.
std::unique_ptr<LockHolder> Hold(const std::string& path, int operation, int letGoAfterMs = -1) {
    auto holder = std::make_unique<LockHolder>(path, operation, letGoAfterMs);
    EXPECT_TRUE(holder->Held()) << path;
    return holder;
}

// The locking cases show that the two files are opened differently: a shared lock held elsewhere
// blocks the table but not the list, while an exclusive one blocks either.
const FaultCase kCases[] = {
    {"ParsedMissing",
     [](Scene& s) {
         // Takes the earlier export with it, hence Absent.
         fs::remove_all(s.dir.Path() + "Parsed");
         return nullptr;
     },
     [](const Scene&) { return "Invalid filename"; }, Export::Absent},
    {"ParsedIsAPlainFile",
     [](Scene& s) {
         fs::remove_all(s.dir.Path() + "Parsed");
         s.dir.Write("Parsed", "not a directory");
         return nullptr;
     },
     [](const Scene&) { return "Invalid filename"; }, Export::Absent},
    {"ExportIsALinkToAFullDisk",
     [](Scene& s) {
         // A link cannot be made over an existing file. Each write to /dev/full fails with ENOSPC,
         // 28 on Linux; both short entries are in the view by then, so two rows are expected.
         fs::remove(s.dir.ExportPath("lang.ZELT"));
         fs::create_symlink("/dev/full", s.dir.ExportPath("lang.ZELT"));
         return nullptr;
     },
     [](const Scene&) { return "I/O error 28"; }, Export::StillTheLink, true, 2},
    {"TableLockedByAnotherProcess", [](Scene& s) { return Hold(s.table, LOCK_EX); },
     [](const Scene& s) { return CannotOpen(s.table, "Resource temporarily unavailable"); },
     Export::Untouched},
    {"TableReadByAnotherProcess", [](Scene& s) { return Hold(s.table, LOCK_SH); },
     [](const Scene& s) { return CannotOpen(s.table, "Resource temporarily unavailable"); },
     Export::Untouched},
    {"TableMissing",
     [](Scene& s) {
         fs::remove(s.table);
         return nullptr;
     },
     [](const Scene& s) { return CannotOpen(s.table, "No such file or directory"); },
     Export::Untouched, false},
    {"TableIsADirectory",
     [](Scene& s) {
         fs::remove(s.table);
         fs::create_directory(s.table);
         return nullptr;
     },
     [](const Scene& s) { return CannotOpen(s.table, "Is a directory"); }, Export::Untouched},
    {"TableIsAFifoWithoutWriter",
     [](Scene& s) {
         // A blocking open for reading would wait for a writer that never comes; the expected
         // message needs an open that returns and a read that gives no bytes.
         fs::remove(s.table);
         ::mkfifo(s.table.c_str(), 0600);
         return nullptr;
     },
     [](const Scene&) { return "The file is shorter than a string table header (8 bytes)"; },
     Export::Untouched, false},
    {"TableRemovedBetweenDialogAndOpen",
     [](Scene& s) {
         const std::string table = s.table;
         // Removes the table while the run is at its file dialog, so the chosen path is gone when
         // it is opened. The lambda copies the path because it is called after arrange has
         // returned.
         s.view.onCall = [table](const std::string& call) {
             if (call.rfind("ChooseFile(", 0) == 0) fs::remove(table);
         };
         return nullptr;
     },
     [](const Scene& s) { return CannotOpen(s.table, "No such file or directory"); },
     Export::Untouched, false},
    {"ListMissing",
     [](Scene& s) {
         fs::remove(s.dir.ListPath());
         return nullptr;
     },
     [](const Scene& s) { return CannotOpen(s.dir.ListPath(), "No such file or directory"); },
     Export::Untouched},
    {"ListEmpty",
     [](Scene& s) {
         s.dir.WriteList("");
         return nullptr;
     },
     [](const Scene&) { return "List index out of bounds (0)"; }, Export::Untouched},
    {"ListStartsWithNul",
     [](Scene& s) {
         // The length is given because a plain literal would end at the leading NUL: 1 + 5 + 2 + 4
         // + 2 = 14 bytes. The message is that of an empty list.
         s.dir.WriteList(std::string("\0HELLO\r\nlast\r\n", 14));
         return nullptr;
     },
     [](const Scene&) { return "List index out of bounds (0)"; }, Export::Untouched},
    {"ListIsADirectory",
     [](Scene& s) {
         fs::remove(s.dir.ListPath());
         fs::create_directory(s.dir.ListPath());
         return nullptr;
     },
     [](const Scene& s) { return CannotOpen(s.dir.ListPath(), "Is a directory"); },
     Export::Untouched},
    {"ListIsAFifoWithoutWriter",
     [](Scene& s) {
         fs::remove(s.dir.ListPath());
         ::mkfifo(s.dir.ListPath().c_str(), 0600);
         return nullptr;
     },
     [](const Scene&) { return "List index out of bounds (0)"; }, Export::Untouched},
    {"ListLockedForWritingByAnotherProcess",
     [](Scene& s) { return Hold(s.dir.ListPath(), LOCK_EX); },
     [](const Scene& s) {
         return CannotOpen(s.dir.ListPath(), "Resource temporarily unavailable");
     },
     Export::Untouched},
    // The window's run is synchronous: it does not wait for a lock that will soon be let go.
    {"ListLockedForAMomentFailsAtOnce",
     [](Scene& s) { return Hold(s.dir.ListPath(), LOCK_EX, 2000); },
     [](const Scene& s) {
         // Had the run waited out the two seconds, it would have got the lock and ended without a
         // message.
         return CannotOpen(s.dir.ListPath(), "Resource temporarily unavailable");
     },
     Export::Untouched},
    {"ListReadByAnotherProcessIsShared", [](Scene& s) { return Hold(s.dir.ListPath(), LOCK_SH); },
     [](const Scene&) { return ""; }, Export::Complete, true, 2},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFault : public testing::TestWithParam<FaultCase> {};

// Sets up a directory that would convert, lets the case change one thing, runs the conversion,
// then checks message, rows, closing calls, locks and export in turn.
TEST_P(FileSystemFault, EndsWithItsMessageClosedAndUnlocked) {
    const FaultCase& c = GetParam();
    TempToolDir dir;
    dir.WriteList(kList);
    dir.Write("Parsed/lang.ZELT.txt", kPrevious);
    const std::string table =
        dir.Write("lang.ZELT", MakeTable({{HashLabel("HELLO"), "Hi"}, {HashLabel("abc"), ""}}));
    RecordingView view(table);
    Scene scene{dir, table, view};

    std::unique_ptr<LockHolder> holder = c.arrange(scene);
    const std::string message = Convert(view, dir);
    // Lets the other process go before the lock checks below, which would otherwise meet its lock
    // and not one the run left behind.
    holder.reset();

    EXPECT_EQ(message, c.message(scene));
    EXPECT_EQ(view.rows.size(), c.rows);
    if (message.empty()) {
        EXPECT_EQ(view.calls.back(), "ShowDone");
    } else {
        ExpectClosedAfterFailure(view);
    }
    if (c.tableRemains) {
        EXPECT_TRUE(CanLockExclusively(table));
    }
    // Skipped where the case has removed the list or put a directory or fifo in its place.
    EXPECT_TRUE(!fs::is_regular_file(dir.ListPath()) || CanLockExclusively(dir.ListPath()));

    const std::string exportPath = dir.ExportPath("lang.ZELT");
    switch (c.exportHolds) {
        case Export::Untouched:
            EXPECT_EQ(ReadWholeFile(exportPath), kPrevious);
            break;
        case Export::Absent:
            // symlink_status looks at the link itself, so a dangling link would not pass as
            // absent.
            EXPECT_FALSE(fs::exists(fs::symlink_status(exportPath)));
            break;
        case Export::StillTheLink:
            EXPECT_EQ(fs::read_symlink(exportPath), "/dev/full");
            break;
        case Export::Complete:
            EXPECT_EQ(ReadWholeFile(exportPath),
                      ExportEntry("HELLO", "Hi") + ExportEntry("0xED131F5B", ""));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FileSystemFault, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return info.param.name;
                         });

// A write that fails part-way through the entries stops the run at that entry.
TEST(FullDisk, FailsAtTheEntryWhoseWriteOverflowsTheBuffer) {
    TempToolDir dir;
    dir.WriteList(kList);
    const std::string big(600 * 1024, 'x');
    const std::string table = dir.Write("lang.ZELT", MakeTable({{1, big}, {2, big}, {3, big}}));
    fs::create_symlink("/dev/full", dir.ExportPath("lang.ZELT"));
    RecordingView view(table);

    EXPECT_EQ(Convert(view, dir), "I/O error 28");
    ExpectClosedAfterFailure(view);
    // The failure comes after the second row and before the third, so it is not held back until
    // all entries are through.
    EXPECT_EQ(view.rows.size(), 2u);
    EXPECT_TRUE(CanLockExclusively(table));
    EXPECT_TRUE(fs::is_symlink(dir.ExportPath("lang.ZELT")));
}

}  // namespace
