/*
 * Checks that closed standard streams are filled with descriptors that still refuse reads and
 * writes, and that paths leading to an unwritable descriptor are told apart from others. The tests
 * that change or fill the streams do so in a forked child, which reports through its exit status,
 * so the test runner keeps its own. In the child, the fill comes after the closing and before the
 * first open.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "mapped_file.h"
#include "run_fixtures.h"
#include "zelt_error.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a child with the given standard descriptors closed; its exit status, or -1.
template <typename Body>
int InChildWithClosed(std::initializer_list<int> closed, Body body) {
    const pid_t child = ::fork();
    // The child leaves through _exit, so it never returns into the test framework or runs the
    // parent's exit handlers.
    if (child == 0) {
        for (const int fd : closed) ::close(fd);
        ::_exit(body());
    }
    int status = 0;
    // A failed fork and a death by signal both give -1, which no exit status can equal, as those
    // run from 0 to 255.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(StandardStreams, ClosedOnesAreFilledAndStillRefuseReadsAndWrites) {
    TempToolDir dir;
    const std::string file = dir.Write("table", "bytes");
    // Exit codes say which check failed, so the child needs no output of its own.
    const int status = InChildWithClosed({0, 1, 2}, [&file] {
        KeepStandardStreamsOpen();
        const int opened = ::open(file.c_str(), O_RDWR);
        // open takes the lowest free number, so with 0, 1 and 2 closed and not filled the file
        // would become descriptor 0.
        if (opened < 3) return 1;  // a file took a standard stream's number
        char byte = 0;
        if (::write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF) return 2;
        if (::write(STDERR_FILENO, "x", 1) != -1 || errno != EBADF) return 3;
        if (::read(STDIN_FILENO, &byte, 1) != -1 || errno != EBADF) return 4;
        if (!LeadsToUnwritableDescriptor("/dev/stdout")) return 5;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(file), "bytes");
}

// The filler is the root folder: an input named through a filled stream, as /dev/stdin with
// standard input closed, is refused as a closed one, not as a directory.
TEST(StandardStreams, AnInputThroughAFilledOneIsABadDescriptor) {
    const int status = InChildWithClosed({0}, [] {
        KeepStandardStreamsOpen();
        // The code tells path and failure apart: 1 and 2 are a successful open and a wrong error
        // for the first path, 3 and 4 the same for the second.
        int code = 1;
        for (const char* path : {"/dev/stdin", "/proc/self/fd/0"}) {
            try {
                const MappedFile file(path, LockMode::Shared);
                return code;
            } catch (const ZeltError& error) {
                if (error.facts().error != EBADF) return code + 1;
            }
            code += 2;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(StandardStreams, OpenOnesAreLeftAsTheyAre) {
    const int status = InChildWithClosed({}, [] {
        const int before = ::fcntl(STDOUT_FILENO, F_GETFL);
        KeepStandardStreamsOpen();
        return ::fcntl(STDOUT_FILENO, F_GETFL) == before ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(StandardStreams, PathsThatLeadToADescriptorThatTakesNoWrites) {
    TempToolDir dir;
    const std::string file = dir.Write("file", "");
    const int readOnly = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // An O_PATH descriptor is open, but write on it fails with EBADF, so being open is not enough
    // to count as writable.
    const int pathOnly = ::open(file.c_str(), O_PATH | O_CLOEXEC);
    const int writable = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(pathOnly, 0);
    ASSERT_GE(writable, 0);
    constexpr int kClosed = 900;
    ASSERT_EQ(::fcntl(kClosed, F_GETFD), -1);
    const auto fdPath = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
    fs::create_symlink(fdPath(kClosed), dir.Path() + "closed");
    // A chain of two links, the first relative to its own folder. Its end does not exist, just as
    // "missing" does not, yet only the chain leads to a descriptor and is expected to be true.
    fs::create_symlink("closed", dir.Path() + "to-closed");
    fs::create_symlink(fdPath(writable), dir.Path() + "writable");
    fs::create_symlink("file", dir.Path() + "to-file");
    const struct {
        std::string path;
        bool unwritable;
    } cases[] = {
        {fdPath(kClosed), true},
        {"/dev/fd/" + std::to_string(readOnly), true},
        {fdPath(pathOnly), true},
        {dir.Path() + "closed", true},
        {dir.Path() + "to-closed", true},
        {fdPath(writable), false},
        {dir.Path() + "writable", false},
        {dir.Path() + "to-file", false},
        {file, false},
        {dir.Path() + "missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LeadsToUnwritableDescriptor(c.path), c.unwritable);
    }
    for (const int fd : {readOnly, pathOnly, writable}) ::close(fd);
}
