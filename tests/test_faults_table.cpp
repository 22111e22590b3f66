// Tables whose header or text offsets lie: huge record counts and offsets at or past the end.

#include <cstdint>
#include <string>

#include "address_cap.h"
#include "label_hash.h"
#include "string_table_writer.h"
#include "test_faults_common.h"

namespace {

// HELLO can be looked up because a further line follows it; the last line of a list is not
// indexed. The earlier export lets each test tell whether a failed run had already replaced the
// old text or left it alone.
class HostileTable : public testing::Test {
  protected:
    void SetUp() override {
        dir.WriteList("HELLO\r\nlast\r\n");
        dir.Write("Parsed/lang.ZELT.txt", "an earlier export\r\n");
    }
    TempToolDir dir;
};

// An 8-byte header and one 8-byte entry make 16 bytes, so offset 16 is the end of the file and the
// text is empty. The claimed size, 8 + 8 * 0x1FFFFFFF, is exactly 2^32 and would wrap to 0 in 32
// bits.
std::string HugeCountIn16Bytes() {
    StringTableWriter writer;
    writer.SetRecordCount(0x1FFFFFFF);
    writer.AddAt(HashLabel("HELLO"), 16);
    return writer.Bytes();
}

// The first entry is real and gets through: it leaves one row and replaces the earlier export
// before entry 2 stops the run.
void ExpectHugeCountFailsAtEntryTwo(const TempToolDir& dir, const std::string& table) {
    RecordingView view(table);
    EXPECT_EQ(Convert(view, dir), "Entry 2 of 536870911 lies beyond the end of the file");
    ExpectClosedAfterFailure(view);
    EXPECT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("lang.ZELT")), ExportEntry("HELLO", ""));
    EXPECT_TRUE(CanLockExclusively(table));
}

TEST_F(HostileTable, HugeCountInSixteenBytesFailsAtTheSecondEntry) {
    ExpectHugeCountFailsAtEntryTwo(dir, dir.Write("lang.ZELT", HugeCountIn16Bytes()));
}

// Half a billion rows would need gigabytes; the run must fail long before under a 1 GiB cap.
TEST_F(HostileTable, HugeCountStaysWithinBoundedMemory) {
    if (kShadowSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address cap";
    // The table is written before the cap applies, so that just the conversion runs under it.
    const std::string table = dir.Write("lang.ZELT", HugeCountIn16Bytes());
    ExpectUnderAddressCap(kOneGiB, [&] { ExpectHugeCountFailsAtEntryTwo(dir, table); });
}

// Unlike the smaller huge count, this one is refused before the export is touched: the earlier
// text survives and no row appears, although the 8 bytes after the header would hold an entry.
TEST_F(HostileTable, AllOnesCountIsARangeCheckError) {
    const std::string table = dir.Write("lang.ZELT", MakeTableHeader(0xFFFFFFFF) + "12345678");
    RecordingView view(table);
    EXPECT_EQ(Convert(view, dir), "Range check error");
    ExpectClosedAfterFailure(view);
    EXPECT_EQ(view.calls[3], "SetStatusText(0,Total Records: 4294967295)");
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("lang.ZELT")), "an earlier export\r\n");
    EXPECT_TRUE(CanLockExclusively(table));
}

TEST_F(HostileTable, OffsetsAtOrPastTheEndGiveEmptyTexts) {
    // This comes to 70: offset 64 starts "ab", which stops at its NUL, and offset 69 is the 'e'
    // that the end of the file cuts off. The two largest offsets below would be negative as signed
    // numbers.
    const std::uint32_t end = 8 + 8 * 7 + 6;  // header, seven entries, "ab\0cd" and a tail 'e'
    struct {
        std::uint32_t offset;
        const char* text;
    } const cases[] = {
        {end - 6, "ab"},  {end - 1, "e"},    {end, ""},         {end + 1, ""},
        {0x7FFFFFFF, ""}, {0x80000000u, ""}, {0xFFFFFFFFu, ""},
    };
    StringTableWriter writer;
    for (const auto& c : cases) writer.AddAt(HashLabel("HELLO"), c.offset);
    writer.AppendRaw(std::string("ab\0cde", 6));
    const std::string bytes = writer.Bytes();
    // The offsets are derived from end, so they test the boundary just as long as the written
    // table really has that size.
    ASSERT_EQ(bytes.size(), end);
    const std::string table = dir.Write("lang.ZELT", bytes);

    RecordingView view(table);
    ASSERT_EQ(Convert(view, dir), "");
    std::string expected;
    for (const auto& c : cases) expected += ExportEntry("HELLO", c.text);
    EXPECT_EQ(ReadWholeFile(dir.ExportPath("lang.ZELT")), expected);
    ASSERT_EQ(view.rows.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.rows[i].second, cases[i].text);
    }
    EXPECT_TRUE(CanLockExclusively(table));
}

}  // namespace
