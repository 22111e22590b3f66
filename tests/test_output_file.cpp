#include "output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "run_fixtures.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

std::size_t FilesIn(const std::string& directory) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) count += entry.exists() ? 1 : 0;
    return count;
}

// In a forked child: an empty /proc in a mount namespace of its own, as in a chroot or a sandbox
// without one, so that outputs go through named temporary files.
bool HideProc() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

TEST(AtomicOutput, ReplacesTheTargetOnlyWhenCommitted) {
    TempToolDir dir;
    const std::string target = dir.Write("out/new.ZELT", "old bytes");
    ::chmod(target.c_str(), 0640);
    {
        FileOutput out(target, FileOutput::Mode::Atomic);
        out.Write("new ");
        EXPECT_EQ(ReadWholeFile(target), "old bytes");
        out.Write(std::string(3 << 20, 'x'));  // past the buffer, straight to the file
    }
    EXPECT_EQ(ReadWholeFile(target), "old bytes");  // dropped: nothing committed
    EXPECT_EQ(FilesIn(dir.Path() + "out"), 1u);     // and no temporary file left behind
    {
        FileOutput out(target, FileOutput::Mode::Atomic);
        out.Write("new bytes");
        out.Commit();
    }
    EXPECT_EQ(ReadWholeFile(target), "new bytes");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir.Path() + "out"), 1u);
}

TEST(AtomicOutput, TheReplacementKeepsTheTargetsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    TempToolDir dir;
    const std::string target = dir.Write("de.po", "old bytes");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ::chmod(target.c_str(), 02664);
    FileOutput out(target, FileOutput::Mode::Atomic);
    out.Write("new bytes");
    out.Commit();
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 02664u);
}

TEST(AtomicOutput, ReplacesATargetWhoseNameIsAsLongAsNamesGo) {
    TempToolDir dir;
    const std::string target = dir.Path() + std::string(251, 'n') + ".po";
    for (const char* bytes : {"first", "second"}) {
        SCOPED_TRACE(bytes);
        FileOutput out(target, FileOutput::Mode::Atomic);
        out.Write(bytes);
        out.Commit();
        EXPECT_EQ(ReadWholeFile(target), bytes);
    }
    EXPECT_EQ(FilesIn(dir.Path()), 3u) << "Projects, Parsed and the target";
}

TEST(AtomicOutput, AProcessThatDiesBeforeCommitLeavesNothingBehind) {
    TempToolDir dir;
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "over an existing target" : "a new target");
        const std::string target = dir.Path() + "out/new.ZELT";
        if (targetExists) dir.Write("out/new.ZELT", "old bytes");
        fs::create_directories(dir.Path() + "out");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed mid-write, as by a signal: no destructor runs.
            FileOutput out(target, FileOutput::Mode::Atomic);
            out.Write(std::string(3 << 20, 'x'));
            out.Flush();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(FilesIn(dir.Path() + "out"), targetExists ? 1u : 0u);
        if (targetExists) {
            EXPECT_EQ(ReadWholeFile(target), "old bytes");
        }
        fs::remove_all(dir.Path() + "out");
    }
}

TEST(AtomicOutput, AnEndingSignalRemovesANamedTemporaryFile) {
    // Without /proc the output goes to a named temporary file, as on a file system without
    // unnamed files; a signal that ends the process must not leave it behind.
    const struct {
        const char* what;
        int signal;
    } cases[] = {
        {"SIGTERM, as from kill or timeout", SIGTERM},
        {"SIGXFSZ, from a write past the file-size limit (ulimit -f)", SIGXFSZ},
        {"SIGPIPE, from a write to a pipe whose reader left (2>&1 | head)", SIGPIPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempToolDir dir;
        const std::string folder = dir.Path() + "out";
        const std::string target = dir.Write("out/new.ZELT", "old bytes");
        constexpr int kCannotHideProc = 77;
        constexpr int kNoNamedFile = 78;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!HideProc()) ::_exit(kCannotHideProc);
            FileOutput out(target, FileOutput::Mode::Atomic);
            out.Write(std::string(3 << 20, 'x'));
            out.Flush();
            if (FilesIn(folder) != 2) ::_exit(kNoNamedFile);
            if (c.signal == SIGXFSZ) {
                const rlimit size{1 << 20, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &size);
                out.Write("x");
                out.Flush();
            }
            if (c.signal == SIGPIPE) {
                int ends[2];
                if (::pipe(ends) == 0 && ::close(ends[0]) == 0) (void)!::write(ends[1], "x", 1);
            }
            ::raise(c.signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotHideProc)
            GTEST_SKIP() << "no mount namespace to hide /proc in";
        ASSERT_FALSE(WIFEXITED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(FilesIn(folder), 1u);
        EXPECT_EQ(ReadWholeFile(target), "old bytes");
    }
}

TEST(AtomicOutput, ANewFileFollowsTheUmaskWithAndWithoutProc) {
    // A new output must be no more open than the umask says, as a private translation under
    // umask 077: with /proc as an unnamed file, without it under a temporary name.
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{077, 0600}, {022, 0644}, {0, 0666}, {0777, 0}};
    for (const bool hideProc : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (hideProc ? "without /proc, " : "with /proc, ")
                                            << "umask 0" << std::oct << c.umask);
            TempToolDir dir;
            const std::string target = dir.Path() + "new.po";
            constexpr int kCannotHideProc = 77;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (hideProc && !HideProc()) ::_exit(kCannotHideProc);
                ::umask(c.umask);
                FileOutput out(target, FileOutput::Mode::Atomic);
                out.Write("bytes");
                out.Commit();
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotHideProc)
                GTEST_SKIP() << "no mount namespace to hide /proc in";
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            struct stat info {};
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
            EXPECT_EQ(FilesIn(dir.Path()), 3u) << "Projects, Parsed and the output";
        }
    }
}

TEST(AtomicOutput, WritesIntoATargetThatIsNoRegularFile) {
    // As for /dev/null: a FIFO must stay what it is and get the bytes.
    TempToolDir dir;
    const std::string fifo = dir.Path() + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::optional<std::string> read;
    std::thread reader([&] { read = ReadWholeFile(fifo); });
    {
        FileOutput out(fifo, FileOutput::Mode::Atomic);
        out.Write("bytes");
        out.Commit();
    }
    reader.join();
    EXPECT_EQ(read, "bytes");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(FilesIn(dir.Path()), 3u) << "Projects, Parsed and the FIFO: no temporary file";
}

TEST(AtomicOutput, WritesThroughALinkToStandardOutput) {
    // As for -o /dev/stdout with standard output redirected to a file: the link stays a link
    // and the file gets the bytes after what it held.
    TempToolDir dir;
    const std::string redirected = dir.Write("captured", "before ");
    const std::string link = dir.Path() + "stdout";
    fs::create_symlink("/proc/self/fd/1", link);
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(redirected.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(file, 0);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    {
        FileOutput out(link, FileOutput::Mode::Atomic);
        out.Write("bytes");
        out.Commit();
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(ReadWholeFile(redirected), "before bytes");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(AtomicOutput, WritesToADescriptorNamedThroughDevFd) {
    // As for -o /dev/fd/3 with 3>FILE: the descriptor gets the bytes where it stands, and the
    // path, a name under /dev/fd or a link to one, stays what it was.
    TempToolDir dir;
    const std::string file = dir.Write("captured", "");
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string named = "/dev/fd/" + std::to_string(fd);
    const std::string link = dir.Path() + "out.po";
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), link);
    for (const std::string& path : {named, link}) {
        SCOPED_TRACE(path);
        FileOutput out(path, FileOutput::Mode::Atomic);
        out.Write(path + "\n");
        out.Commit();
    }
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(file), named + "\n" + link + "\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(FilesIn(dir.Path()), 4u) << "Projects, Parsed, the file and the link";
}

TEST(AtomicOutput, WritesToASocketNamedThroughDevFd) {
    // As for -o /dev/stdout when standard output is a socket, as a service manager or inetd
    // gives it: no socket can be opened by name, so its descriptor itself takes the bytes.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    TempToolDir dir;
    const std::string named = "/dev/fd/" + std::to_string(ends[0]);
    const std::string link = dir.Path() + "out.po";
    fs::create_symlink("/proc/self/fd/" + std::to_string(ends[0]), link);
    for (const std::string& path : {named, link}) {
        SCOPED_TRACE(path);
        FileOutput out(path, FileOutput::Mode::Atomic);
        out.Write(path + "\n");
        out.Sync();
        out.Commit();
    }
    ::close(ends[0]);
    std::string received;
    char chunk[256];
    for (ssize_t got; (got = ::read(ends[1], chunk, sizeof chunk)) > 0;)
        received.append(chunk, static_cast<std::size_t>(got));
    ::close(ends[1]);
    EXPECT_EQ(received, named + "\n" + link + "\n");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(AtomicOutput, ALinkToADescriptorThatTakesNoWritesFailsAndStaysALink) {
    // As for -o /dev/stdout with standard output closed, or open only for reading: a new file
    // renamed over the link would replace the system's link, and /dev/null behind it would
    // take the bytes that the stream refuses.
    constexpr int kClosed = 900;
    ASSERT_EQ(::fcntl(kClosed, F_GETFD), -1);
    const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    TempToolDir dir;
    const std::string closed = dir.Path() + "stdout";
    const std::string chained = dir.Path() + "out.ZELT";
    const std::string toReadOnly = dir.Path() + "stdin";
    fs::create_symlink("/proc/self/fd/" + std::to_string(kClosed), closed);
    fs::create_symlink("stdout", chained);
    fs::create_symlink("/proc/self/fd/" + std::to_string(readOnly), toReadOnly);
    for (const std::string& link : {closed, chained, toReadOnly}) {
        SCOPED_TRACE(link);
        try {
            FileOutput out(link, FileOutput::Mode::Atomic);
            out.Commit();
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error), link + ": cannot write: Bad file descriptor");
        }
        EXPECT_TRUE(fs::is_symlink(link));
    }
    ::close(readOnly);
}

TEST(AtomicOutput, FailuresNameTheTarget) {
    TempToolDir dir;
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Path() + "missing/new.ZELT", "cannot write: No such file or directory"},
        {dir.Path() + "Projects", "cannot write: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            FileOutput out(c.path, FileOutput::Mode::Atomic);
            out.Commit();
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error), c.path + ": " + c.message);
        }
    }
}

TEST(ReplaceOutput, KeepsWhatTheDiskTookWhenAWriteFails) {
    TempToolDir dir;
    const std::string link = dir.Path() + "Parsed/full.txt";
    fs::create_symlink("/dev/full", link);
    FileOutput out(link, FileOutput::Mode::Replace);
    out.Write("buffered");
    try {
        out.Commit();
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::ExportFailed);
        EXPECT_STREQ(error.what(), "I/O error 28");
    }
    EXPECT_TRUE(fs::is_symlink(link));
}

// Two runs exporting tables of one name: the second is refused before it empties the file,
// so the first's export is whole, not a splice of both.
TEST(ReplaceOutput, ASecondWriterOfTheSameFileIsRefusedAndLeavesItAlone) {
    TempToolDir dir;
    const std::string path = dir.Write("Parsed/t.ZELT.txt", "an earlier export");
    FileOutput first(path, FileOutput::Mode::Replace);
    first.Write("the first run's");
    first.Flush();
    try {
        FileOutput second(path, FileOutput::Mode::Replace);
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::ExportFailed);
        EXPECT_EQ(error.facts().error, EWOULDBLOCK);
    }
    first.Write(" export");
    first.Commit();
    EXPECT_EQ(ReadWholeFile(path), "the first run's export");
    // Once the first is closed, the file is free again.
    FileOutput third(path, FileOutput::Mode::Replace);
    third.Commit();
    EXPECT_EQ(ReadWholeFile(path), "");
    // A device is shared by nature: two writers of /dev/null do not exclude each other.
    FileOutput null(std::string("/dev/null"), FileOutput::Mode::Replace);
    FileOutput otherNull(std::string("/dev/null"), FileOutput::Mode::Replace);
    null.Commit();
    otherNull.Commit();
}

// The window's export that is a FIFO nobody reads fails at once instead of waiting for a reader
// forever; the child gives up after a few seconds, should the open wait.
TEST(ReplaceOutput, AFifoWithoutAReaderFailsAtOnce) {
    TempToolDir dir;
    const std::string path = dir.Path() + "Parsed/t.ZELT.txt";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        try {
            FileOutput out(path, FileOutput::Mode::ReplaceNow);
        } catch (const ZeltError& error) {
            ::_exit(error.facts().error == ENXIO ? 0 : 1);
        }
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
