/*
 * Tests how rows are written: escaping a field, joining label and text into a line, and passing
 * rows through TsvRowsSink into a BufferedOutput on a real stream. Fields are escaped so that a
 * tab or line end inside a text cannot be taken for the end of a field or row. The stream tests
 * flush, then check the bytes that arrived or the failure that is reported.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "escapes.h"
#include "output_file.h"
#include "stream_output.h"
#include "tsv_rows.h"

namespace {

using namespace std::string_view_literals;

struct EscapeCase {
    std::string_view field;
    std::string_view escaped;
};

// The sv suffix keeps the length, so the case with a NUL inside is tested whole; a plain char
// pointer would end at the NUL.
const EscapeCase kEscapeCases[] = {
    {""sv, ""sv},
    {"plain text"sv, "plain text"sv},
    {"\\"sv, "\\\\"sv},
    {"a\tb"sv, "a\\tb"sv},
    {"line\r\nnext"sv, "line\\r\\nnext"sv},
    {"nul\0inside"sv, "nul\\0inside"sv},
    {"\\n is not a newline"sv, "\\\\n is not a newline"sv},
    {"\n\n\t"sv, "\\n\\n\\t"sv},
    {"Grüß 🏮 \\"sv, "Grüß 🏮 \\\\"sv},
};

TEST(CliRows, EscapesEachSpecialByte) {
    for (const EscapeCase& c : kEscapeCases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.field)));
        // The prefix shows that the field is appended, not assigned.
        std::string out = "kept ";
        AppendEscapedField(out, c.field);
        EXPECT_EQ(out, "kept " + std::string(c.escaped));
    }
}

TEST(CliRows, RowLineEscapesBothFields) {
    std::string out;
    AppendRowLine(out, "a\tb", "c\nd");
    AppendRowLine(out, "", "");
    EXPECT_EQ(out, "a\\tb\tc\\nd\n\t\n");
}

// Reads back what a stream received.
std::string StreamContent(std::FILE* stream) {
    // A stream just written to must be repositioned before it can be read.
    std::rewind(stream);
    std::string content;
    char block[256];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) {
        content.append(block, n);
    }
    return content;
}

TEST(CliRows, SinkPrintsTheDisplayTextEscaped) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        BufferedOutput output(stream);
        TsvRowsSink rows(output);
        rows.Take({0, 1, 8, "menu.start", "Start\r\n"});
        rows.Take({1, 2, 8, "broken", "ab\xC3"});
        // Rows go to output and from there to the stream, so the sink is flushed before the buffer
        // under it.
        rows.Flush();
        EXPECT_TRUE(output.Flush());
    }
    EXPECT_EQ(StreamContent(stream), "menu.start\tStart\\r\\n\nbroken\t\n");
    std::fclose(stream);
}

TEST(CliRows, FlushReportsAFailedStream) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    BufferedOutput output(full);
    output.Buffer() = "lost";
    EXPECT_FALSE(output.Flush());
    EXPECT_FALSE(output.Flush());  // stays failed once a write was lost
    std::fclose(full);
}

}  // namespace
