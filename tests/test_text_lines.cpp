#include "text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    TextLines split(text);
    for (std::string_view line; split.Next(line);) lines.emplace_back(line);
    return lines;
}

TEST(TextLines, CrLfALoneCrAndALoneLfEachEndOneLine) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n\r\r\n\r", {"", "", "", ""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Lines(c.text), c.lines);
    }
}

// The search looks at eight bytes at once: a line end at every place in and across those
// eight, beside bytes one off from CR and LF and bytes above 0x7F, is found where it is.
TEST(TextLines, FindsEachLineEndWhereverItLies) {
    const std::string filler("x\x0B\x0C\x0E\x8A\x8D\xFF\x00\x09y", 10);
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        for (std::size_t at = 0; at < 20; ++at) {
            std::string first;
            for (std::size_t k = 0; k < at; ++k) first += filler[k % filler.size()];
            const std::string second = filler + filler;
            SCOPED_TRACE(testing::PrintToString(end) + " after " + std::to_string(at));
            EXPECT_EQ(Lines(first + end + second), (std::vector<std::string>{first, second}));
        }
    }
}

}  // namespace
