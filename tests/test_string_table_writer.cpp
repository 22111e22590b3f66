/*
 * Builds string tables in memory and checks them against bytes laid out by hand and by reading
 * them back through StringTable. Entries hold text offsets counted from the start of the table, so
 * each added entry pushes the pool eight bytes further. The last test brings those offsets to
 * their limit and expects an error with nothing written.
 */
#include "string_table_writer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "output_file.h"
#include "sanitizers.h"
#include "string_table.h"
#include "zelt_error.h"

namespace {

struct Entry {
    std::uint32_t hash;
    std::string text;
};

// Loops to the count in the header, so it suits only tables that hold all their entries. The texts
// are copied out and do not depend on the table afterwards.
std::vector<Entry> ReadBack(const std::string& bytes) {
    const StringTable table(bytes);
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        const TableEntry entry = table.Entry(i);
        entries.push_back({entry.hash, std::string(table.Text(entry.offset))});
    }
    return entries;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.hash == b.hash && a.text == b.text;
}

TEST(StringTableWriter, WritesHeaderEntriesAndAPoolWithIdenticalTextsOnce) {
    StringTableWriter writer("LANG");
    writer.Add(0xED131F5Bu, "Hi");
    writer.Add(2, "");
    writer.Add(3, "Hi");
    writer.AddBorrowed(4, "one\r\ntwo");
    const std::string bytes = writer.Bytes();
    // The pool starts at 8 + 4 * 8 = 0x28. "Hi" and its NUL take three bytes, so the empty text
    // lies at 0x2B and the last at 0x2C; entry 3 shares 0x28. The explicit lengths keep the NULs
    // inside the literals.
    const std::string expected =
        std::string("LANG\0\0\0\4", 8) + std::string("\xED\x13\x1F\x5B\0\0\0\x28", 8) +
        std::string("\0\0\0\2\0\0\0\x2B", 8) + std::string("\0\0\0\3\0\0\0\x28", 8) +
        std::string("\0\0\0\4\0\0\0\x2C", 8) + std::string("Hi\0\0one\r\ntwo\0", 13);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(writer.Size(), bytes.size());
    EXPECT_EQ(ReadBack(bytes),
              (std::vector<Entry>{{0xED131F5Bu, "Hi"}, {2, ""}, {3, "Hi"}, {4, "one\r\ntwo"}}));
}

TEST(StringTableWriter, BuildsTheLayoutsOnlyHandMadeTablesHave) {
    StringTableWriter writer(std::string_view("\0\0", 2));
    writer.SetRecordCount(3);
    writer.AddAt(1, 25);  // inside the raw bytes
    writer.AddAt(2, 4);   // into the header
    writer.AppendRaw(std::string("ab\0tail", 7));
    const std::string bytes = writer.Bytes();
    EXPECT_EQ(bytes, std::string("\0\0\0\0\0\0\0\3", 8) + std::string("\0\0\0\1\0\0\0\x19", 8) +
                         std::string("\0\0\0\2\0\0\0\4", 8) + std::string("ab\0tail", 7));
    const StringTable table(bytes);
    EXPECT_EQ(table.Count(), 3u);
    // The table is 8 + 16 + 7 = 31 bytes long, and a third entry would have to end at 32.
    EXPECT_EQ(table.WholeEntries(), 2u);
    EXPECT_EQ(table.Text(table.Entry(0).offset), "b");
}

TEST(StringTableWriter, RefusesTextsBeyondTheLargestOffset) {
    if (kThreadSanitizer)
        GTEST_SKIP() << "the thread sanitizer's shadow of a 2 GiB copy outgrows the memory";
    // Address space only: the pages are never touched, as the check comes before any write.
    const std::size_t huge = std::size_t{0x7FFFFFFF};
    void* at = ::mmap(nullptr, huge, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(at, MAP_FAILED);
    StringTableWriter writer;
    writer.AddBorrowed(1, std::string_view(static_cast<const char*>(at), huge - 100));
    writer.Add(2, "fits");
    StringOutput fits;
    EXPECT_NO_THROW(writer.WriteTo(fits, "new.ZELT"));
    writer.Add(3, std::string(200, 'x'));
    // With four entries the pool starts at 40, so the 200 x's still begin 54 bytes below the
    // limit. This text would begin 201 bytes later, 147 past it.
    writer.Add(4, "past the largest offset");
    StringOutput out;
    try {
        writer.WriteTo(out, "new.ZELT");
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(CommandLineText(error),
                  "new.ZELT: the texts do not fit: a text offset would pass 0x7FFFFFFF");
    }
    EXPECT_TRUE(out.Bytes().empty());
    ::munmap(at, huge);
}

}  // namespace
