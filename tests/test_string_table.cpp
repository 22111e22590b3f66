/*
 * Checks the byte-order helpers, the reading of NUL-terminated texts and the counts that
 * CheckTable makes over a whole table. The first two use fixed cases with boundary values. The
 * last builds random tables in memory and compares CheckTable with a slower count that reads each
 * distinct text separately.
 */
#include "string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "table_check.h"
#include "utf8.h"

namespace {

// The value whose bytes, from the least significant up, are the four given.
std::uint32_t FromLowBytes(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
    // Each byte is widened before its shift: as a promoted int, a byte of 0x80 or more shifted by
    // 24 would not fit. FromLowBytes(0, 0, 1, 0) is 0x00010000, which swaps to 0x00000100, or 256.
    return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) |
           (std::uint32_t{b3} << 24);
}

TEST(SwapInt32, ReversesTheFourBytes) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {FromLowBytes(0x11, 0x22, 0x33, 0x44), FromLowBytes(0x44, 0x33, 0x22, 0x11)},
        {FromLowBytes(0, 0, 1, 0), 256u},
        {0u, 0u},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x000000FFu, 0xFF000000u},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        std::uint32_t value = before;
        SwapInt32(value);
        EXPECT_EQ(value, after);
        // Swapping twice must give back the start, so one function serves both directions.
        SwapInt32(value);
        EXPECT_EQ(value, before);
    }
}

TEST(SwapInt32, TurnsFieldBytesReadRawIntoTheirValue) {
    const unsigned char field[4] = {0x00, 0x00, 0x01, 0x00};
    std::uint32_t value = 0;
    // On a little-endian host the raw copy reads as 65536, and the swap makes it 256.
    std::memcpy(&value, field, 4);
    SwapInt32(value);
    EXPECT_EQ(value, 256u);
}

TEST(ReadU32BE, ReadsBigEndianAtTheOffset) {
    // The length is given because the literal starts with NULs, which would otherwise end it.
    // Offset 2 straddles two fields and is not aligned: 00 03 FF FF.
    const std::string bytes("\x00\x00\x00\x03\xFF\xFF\xFF\xFF\x12\x34\x56\x78", 12);
    EXPECT_EQ(ReadU32BE(bytes, 0), 3u);
    EXPECT_EQ(ReadU32BE(bytes, 4), 4294967295u);
    EXPECT_EQ(ReadU32BE(bytes, 8), 0x12345678u);
    EXPECT_EQ(ReadU32BE(bytes, 2), 0x0003FFFFu);
}

struct ZCase {
    const char* name;
    std::uint32_t offset;
    std::string text;
};

TEST(ReadZString, ReadsUpToTheNulOrTheEnd) {
    const std::string file("Hi\0tail\0\0line\r\nnext\0open end", 28);
    const ZCase cases[] = {
        {"FromStart", 0, "Hi"},
        {"AtNul", 2, ""},
        {"Tail", 4, "ail"},
        {"CrLfBelongToText", 9, "line\r\nnext"},
        {"NoNulBeforeEnd", 20, "open end"},
        {"LastByte", 27, "d"},
        {"AtEnd", 28, ""},
        {"BeyondEnd", 29, ""},
        {"TopBitSet", 0x80000000u, ""},
        {"Largest", 0xFFFFFFFFu, ""},
    };
    for (const ZCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadZString(file, c.offset), c.text);
    }
    EXPECT_EQ(ReadZString(file, 4).data(), file.data() + 4);  // a slice, not a copy
    EXPECT_EQ(ReadZString({}, 0), "");
}

// verify's counts of texts that overlap and texts that are not UTF-8, read in one pass, against
// each text read on its own: random texts that run into each other, of bytes that begin, end,
// break and misplace sequences, with offsets anywhere, on NULs and past the end.
TEST(CheckTable, CountsAsEachTextReadOnItsOwnWouldSay) {
    const unsigned char alphabet[] = {'a',  0x00, 0x80, 0xA9, 0xC3, 0xE2, 0x82,
                                      0xAC, 0xF0, 0x9F, 0xED, 0xA0, 0xC0, 0xFF};
    // The fixed seed gives the same tables on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string pool(1 + random() % 60, '\0');
        for (char& c : pool) c = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        // The pool starts at byte 104: 8 bytes of header, then 12 entries of 8 bytes each.
        const std::size_t start = 8 + 8 * 12;
        std::string bytes = "ZELT" + std::string("\0\0\0\x0C", 4);
        for (int i = 0; i < 12; ++i) {
            // The last three possible offsets lie at or past the end: with a pool of 10 bytes the
            // table ends at 114, and offsets run from 104 to 116.
            const auto offset = static_cast<std::uint32_t>(start + random() % (pool.size() + 3));
            const std::uint32_t fields[] = {static_cast<std::uint32_t>(i), offset};
            // Fields go out most significant byte first, the order that ReadU32BE reads.
            for (const std::uint32_t field : fields)
                for (int b = 24; b >= 0; b -= 8) bytes.push_back(static_cast<char>(field >> b));
        }
        bytes += pool;
        const StringTable table(bytes);

        // The set sorts the offsets, which the overlap count below relies on, and counts a text
        // shared by several entries once. Offsets past the end are left out.
        std::set<std::uint32_t> offsets;
        for (std::uint32_t i = 0; i < table.WholeEntries(); ++i)
            if (table.Entry(i).offset < bytes.size()) offsets.insert(table.Entry(i).offset);
        std::uint32_t notUtf8 = 0, overlapping = 0;
        std::uint64_t spanEnd = 0;
        for (const std::uint32_t offset : offsets) {
            const std::string_view text = table.Text(offset);
            // A span includes its NUL: "abc" at 110 ends at 114, so a text at 113, on the NUL,
            // overlaps and one at 114 does not.
            if (offset != *offsets.begin() && offset < spanEnd) ++overlapping;
            spanEnd = std::max<std::uint64_t>(spanEnd, offset + text.size() + 1);
            if (!IsValidUtf8(text)) ++notUtf8;
        }
        const TableCheck check = CheckTable(table);
        EXPECT_EQ(check.notUtf8, notUtf8);
        EXPECT_EQ(check.overlapping, overlapping);
    }
}

}  // namespace
