/*
 * Checks that AppendJsonString escapes quotes, backslashes and control bytes but leaves UTF-8 and
 * slashes alone, and that AppendHexBytes writes two lowercase digits a byte.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, QuotesAndEscapesOnlyWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
        {"one\r\ntwo\tthree", "\"one\\r\\ntwo\\tthree\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"Grüß 🏮 /", "\"Grüß 🏮 /\""},
    };
    for (const auto& [text, literal] : cases) {
        SCOPED_TRACE(literal);
        // Starting with text in the string shows that the literal is appended, not assigned.
        std::string out = "kept ";
        AppendJsonString(out, text);
        EXPECT_EQ(out, "kept " + literal);
    }
    std::string hex;
    AppendHexBytes(hex, std::string("\x00\xC3\x7F\xFF", 4));
    EXPECT_EQ(hex, "00c37fff");
}

}  // namespace
