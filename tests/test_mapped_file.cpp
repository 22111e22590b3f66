// Inputs as the core opens them: regular files mapped, streams read up to a cap, and a mapped
// table that another program cuts short while it is being read.
#include "mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "address_cap.h"
#include "conversion_run.h"
#include "entry_walk.h"
#include "label_dictionary.h"
#include "output_file.h"
#include "run_fixtures.h"
#include "string_table_writer.h"
#include "table_check.h"
#include "table_file.h"
#include "table_pack.h"
#include "zelt_error.h"

namespace {

// A table of count entries whose texts lie far beyond its first page.
std::string LongTable(std::uint32_t count) {
    StringTableWriter writer;
    for (std::uint32_t i = 0; i < count; ++i)
        writer.Add(i, "text " + std::to_string(i) + std::string(40, 'x'));
    return writer.Bytes();
}

class CountingSink : public EntrySink {
  public:
    void Take(const EntryRef&) override { ++taken; }
    std::uint32_t taken = 0;
};

TEST(MappedFile, MapsARegularFileAndReadsAStream) {
    TempToolDir dir;
    const std::string path = dir.Write("t.ZELT", std::string("ZELT\0\0\0\0 tail", 13));
    {
        MappedFile file(path, LockMode::Shared);
        EXPECT_TRUE(file.Mapped());
        EXPECT_EQ(file.Bytes(), std::string_view("ZELT\0\0\0\0 tail", 13));
    }
    const std::string empty = dir.Write("empty.ZELT", "");
    EXPECT_TRUE(MappedFile(empty, LockMode::Shared).Bytes().empty());
    const std::string fifo = dir.Path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MappedFile stream(fifo, LockMode::Shared);  // no writer: empty, and no hang
    EXPECT_FALSE(stream.Mapped());
    EXPECT_TRUE(stream.Bytes().empty());
}

TEST(MappedFile, EndlessStreamStopsAtTheCapWithItsPathAndTheCap) {
    try {
        MappedFile file("/dev/zero", LockMode::Shared, std::uint64_t{1} << 20);
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::InputTooLarge);
        EXPECT_STREQ(error.what(),
                     "Cannot read file \"/dev/zero\". It is larger than 1 MiB, the limit for "
                     "input that is not a regular file");
        EXPECT_EQ(CommandLineText(error),
                  "/dev/zero: larger than 1 MiB, the limit for input that is not a regular file");
    }
}

TEST(MappedFile, StreamIsReadUpToItsCap) {
    const struct {
        std::size_t size;
        bool fits;
    } cases[] = {{0, true}, {4096, true}, {4097, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A pipe, reached by a path as /dev/stdin or a process substitution is.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string bytes(c.size, 'z');
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(c.size));
        ::close(ends[1]);
        const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
        try {
            MappedFile file(path, LockMode::Shared, 4096);
            EXPECT_TRUE(c.fits);
            EXPECT_EQ(file.Bytes(), bytes);
        } catch (const ZeltError& error) {
            EXPECT_FALSE(c.fits);
            EXPECT_EQ(error.kind(), ErrorKind::InputTooLarge);
        }
        ::close(ends[0]);
    }
}

// A stream takes address space as it grows, not for the whole default cap of 4 GiB at once: a
// limit on the address space (ulimit -v) or strict overcommit must not refuse a small table
// piped in. Beyond what the first room holds, the stream is read across the growth.
TEST(MappedFile, StreamUnderAnAddressCapIsRead) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        ExpectUnderAddressCap(kOneGiB, [size] {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            std::string bytes(size, 'z');
            for (std::size_t i = 0; i < size; i += 4093) bytes[i] = static_cast<char>(i % 251);
            std::thread writer([&] {
                for (std::size_t done = 0; done < size;) {
                    const ssize_t put = ::write(ends[1], bytes.data() + done, size - done);
                    if (put <= 0) break;
                    done += static_cast<std::size_t>(put);
                }
                ::close(ends[1]);
            });
            try {
                MappedFile file("/proc/self/fd/" + std::to_string(ends[0]), LockMode::Shared);
                EXPECT_FALSE(file.Mapped());
                EXPECT_TRUE(file.Bytes() == bytes);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            ::close(ends[0]);  // a writer still writing then fails instead of waiting
            writer.join();
        });
    }
}

// Cut across pages, a read faults; cut inside the last page, the bytes past the new end read
// as zeros without a fault, and only the file's size tells. Either way a reading of the whole
// table (the walk of the window and the exports, verify's look) fails rather than tell of zeros.
TEST(MappedFile, TableCutShortWhileMappedEndsWithAClearError) {
    const std::string bytes = LongTable(20000);
    const struct {
        const char* reader;
        void (*read)(const StringTable& table);
    } readers[] = {
        {"walk",
         [](const StringTable& table) {
             LabelDictionary labels;
             CountingSink sink;
             WalkEntries(table, labels, sink);
         }},
        {"verify's check", [](const StringTable& table) { (void)CheckTable(table); }},
    };
    for (const auto& r : readers) {
        for (const std::size_t kept : {std::size_t{4096}, bytes.size() - 10}) {
            SCOPED_TRACE(std::string(r.reader) + ", kept " + std::to_string(kept));
            TempToolDir dir;
            const std::string path = dir.Write("t.ZELT", bytes);
            TableFile table(path, LockMode::Shared);
            const StringTable& entries = table.ReadHeader();
            ASSERT_TRUE(table.File().Mapped());
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kept)), 0);
            try {
                r.read(entries);
                ADD_FAILURE() << "no error";
            } catch (const ZeltError& error) {
                EXPECT_EQ(error.kind(), ErrorKind::TableCut);
                EXPECT_EQ(std::string(error.what()),
                          "The file \"" + path + "\" was cut short while it was read");
            }
            EXPECT_TRUE(table.File().Cut());
        }
    }
}

TEST(MappedFile, CutDuringTheWindowsRunFailsTheRunAndNamesTheFile) {
    TempToolDir dir;
    dir.WriteList("a\r\nlast");
    const std::string path = dir.Write("t.ZELT", LongTable(20000));
    RecordingView view(path);
    int rows = 0;
    view.onCall = [&](const std::string& call) {
        if (call.rfind("AddRow", 0) == 0 && ++rows == 2) (void)::truncate(path.c_str(), 4096);
    };
    LabelDictionary labels;
    try {
        RunConversion(view, labels, dir.Path());
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The file \"" + path + "\" was cut short while it was read");
    }
    EXPECT_EQ(view.calls.back(), "SetBusy(0)");
    EXPECT_TRUE(CanLockExclusively(path));
}

// pack copies a template that nothing changes byte for byte. One cut short by another program
// fails the pack, named, whenever it happens: not a new table with zeros for the lost bytes, nor
// an error of the new table, whose write from pages that are gone fails (EFAULT).
TEST(MappedFile, PackOfATemplateCutShortNamesTheTemplate) {
    const std::string bytes = LongTable(20000);
    ASSERT_GT(bytes.size(), std::size_t{1} << 20) << "larger than the output's buffer: written "
                                                     "from the mapping by the system";
    const struct {
        const char* when;
        std::size_t kept;
        bool beforeTheWrite;
    } cases[] = {
        {"across pages, before the write", 4096, true},
        {"inside the last page, before the write", bytes.size() - 10, true},
        {"after the write, before the check", 4096, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TempToolDir dir;
        const std::string path = dir.Write("t.ZELT", bytes);
        TableFile table(path, LockMode::Shared);
        const TablePack pack(table.ReadHeader());
        ASSERT_TRUE(table.File().Mapped());
        const auto cut = [&] {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.kept)), 0);
        };
        try {
            if (c.beforeTheWrite) {
                cut();
                FileOutput out(dir.Path() + "new.ZELT", FileOutput::Mode::Atomic);
                pack.WriteTo(out, "new.ZELT");
            } else {
                StringOutput out;
                pack.WriteTo(out, "new.ZELT");
                cut();
                pack.CheckWritten(out.Bytes(), "new.ZELT");
            }
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error),
                      path + ": was cut short by another program while it was read");
        }
    }
}

TEST(MappedFile, ReleasedPagesReadTheFileAgain) {
    TempToolDir dir;
    const std::string bytes = LongTable(20000);
    const std::string path = dir.Write("t.ZELT", bytes);
    MappedFile file(path, LockMode::Shared);
    ASSERT_EQ(file.Bytes(), bytes);
    // Whole pages inside the ranges go, the bytes around them stay: every byte reads the same.
    file.Release(file.Bytes().substr(100, 50000));
    file.Release(file.Bytes());
    EXPECT_EQ(file.Bytes(), bytes);
    EXPECT_FALSE(file.Cut());
}

// The resident kibibytes of the mapping that holds at, from /proc/self/smaps.
long ResidentKib(const void* at) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        // Only a mapping's first line reads as two hex numbers joined by '-'.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2)
            inside = start <= address && address < end;
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

// Reads a large file page by page and releases what it has read every 256 KiB, as the
// window's run does. The system may map a whole huge page around a read; without small pages
// a read just after a release maps all of it again, so the release saves nothing.
TEST(MappedFile, AReaderThatReleasesAsItGoesHoldsFewPages) {
    TempToolDir dir;
    const std::string path = dir.Write("t.ZELT", std::string(std::size_t{16} << 20, 'x'));
    MappedFile file(path, LockMode::Shared);
    file.PreferSmallPages();
    const std::string_view bytes = file.Bytes();
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t step = std::size_t{256} << 10;
    long residentSum = 0;
    long samples = 0;
    std::size_t sum = 0;
    for (std::size_t at = 0; at < bytes.size(); at += page) {
        sum += static_cast<unsigned char>(bytes[at]);
        if ((at + page) % step != 0) continue;
        const long resident = ResidentKib(bytes.data());
        ASSERT_GE(resident, 0);
        residentSum += resident;
        ++samples;
        file.Release(bytes.substr(0, at + page));
    }
    EXPECT_EQ(sum, std::size_t{'x'} * (bytes.size() / page));
    // Huge pages kept whole would give 2048 KiB on average; small ones at most half of that
    // (plus the page just read).
    EXPECT_LE(residentSum / samples, 1280);
}

TEST(ReadWholeFile, ReadsAndLetsTheFileGo) {
    TempToolDir dir;
    const std::string path = dir.Write("list", "a\r\nb");
    EXPECT_EQ(ReadWholeFile(path, LockMode::Shared), "a\r\nb");
    EXPECT_TRUE(CanLockExclusively(path));
}

}  // namespace
