/*
 * Pins down how DecodeDisplayText turns arbitrary bytes into UTF-8, by a table of cases, by
 * comparison with a plain reference on random bytes, and by its use of the caller's buffer.
 * Well-formed text comes back unchanged, and odd sequences follow the rule of their lead byte.
 * Input that cannot be decoded gives an empty result, dropping even the good text before the bad
 * sequence.
 */
#include "display_text.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string shown;  // UTF-8
};

// GoogleTest finds this through the argument's namespace, so it must stay beside DecodeCase; a
// failure then prints the case name.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(DisplayDecoding, GivesTheDisplayText) {
    // Content left from an earlier call must not survive, also when decoding fails and the result
    // is empty.
    std::string shown = "stale";
    DecodeDisplayText(GetParam().bytes, shown);
    EXPECT_EQ(shown, GetParam().shown);
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600
// U+FFFD, which each unpaired surrogate becomes; two in a row give two.
const std::string kReplacement = "\xEF\xBF\xBD";

// 85 81 decodes as (0x85 & 0x1F) << 6 | 1 = 0x141, written C5 81, and F8 80 80 as 8 << 12 =
// 0x8000, written E8 80 80. Literals are split after a hex escape where the next letter is a hex
// digit, or the escape would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayDecoding,
    testing::Values(DecodeCase{"Empty", "", ""}, DecodeCase{"Ascii", "Hi there", "Hi there"},
                    DecodeCase{"CrLfKept", "a\r\nb", "a\r\nb"},
                    DecodeCase{"Latin", "Caf\xC3\xA9", "Caf\xC3\xA9"},
                    DecodeCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
                    DecodeCase{"Cjk", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"},
                    DecodeCase{"Emoji", "go " + kEmoji + "!", "go " + kEmoji + "!"},
                    DecodeCase{"FourByteMaximum", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                    DecodeCase{"FourByteOverlongIsOneUnit", "\xF0\x80\x81\x81", "A"},
                    DecodeCase{"FourByteAboveMaximum", "ok\xF4\x90\x80\x80", ""},
                    DecodeCase{"F7Largest", "\xF7\xBF\xBF\xBF", ""},
                    DecodeCase{"FourByteBadContinuation", "\xF0\x9F\x98\x41", ""},
                    DecodeCase{"FourByteTruncated", "ab\xF0\x9F\x98", ""},
                    DecodeCase{"F8KeepsTheThreeByteRule",
                               "\xF8\x80\x80"
                               "A",
                               "\xE8\x80\x80"
                               "A"},
                    DecodeCase{"FFKeepsTheThreeByteRule", "\xFF\xBF\xBF", "\xEF\xBF\xBF"},
                    DecodeCase{"LoneLeadAtEnd", "abc\xC3", ""},
                    DecodeCase{"BadContinuation", "\xC3\x28", ""},
                    DecodeCase{"ThreeByteTruncated", "\xE6\xBC", ""},
                    DecodeCase{"LoneContinuationIsATwoByteLead", "\x85\x81", "\xC5\x81"},
                    DecodeCase{"A0IsAThreeByteLead", "\xA1\x80\x80", "\xE1\x80\x80"},
                    DecodeCase{"OverlongTwoByte", "\xC1\x81", "A"},
                    DecodeCase{"C080IsUnitZero",
                               "a\xC0\x80"
                               "b",
                               std::string("a\0b", 3)},
                    DecodeCase{"LoneHighSurrogate", "\xED\xA0\x80", kReplacement},
                    DecodeCase{"LoneLowSurrogate", "x\xED\xB0\x80", "x" + kReplacement},
                    DecodeCase{"HighThenOther",
                               "\xED\xA0\x80"
                               "A",
                               kReplacement + "A"},
                    DecodeCase{"TwoHighs", "\xED\xA0\x80\xED\xA0\x80", kReplacement + kReplacement},
                    DecodeCase{"EncodedPairJoins", "\xED\xA0\xBD\xED\xB8\x80", kEmoji}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The fuzz targets' plain decoder, which the display text is checked against.
TEST(ReferenceDecoder, GivesTheSixteenBitUnits) {
    const std::pair<std::string, std::u16string> cases[] = {
        {kEmoji, u"\xD83D\xDE00"},
        {"\xF8\x80\x80", u"\x8000"},
        {"\xD0\x9F"
         "a",
         u"\x041F"
         "a"},
        {"\xED\xA0\x80", u"\xD800"},
    };
    for (const auto& [bytes, units] : cases) {
        std::u16string got = u"stale";
        EXPECT_TRUE(reference::DecodeUnits(bytes, got));
        EXPECT_EQ(got, units);
    }
    // A failure must return false and drop the units already decoded, here a and b.
    std::u16string got = u"stale";
    EXPECT_FALSE(reference::DecodeUnits("ab\xC3", got));
    EXPECT_TRUE(got.empty());
}

TEST(DecodeDisplayText, MatchesThePlainReferenceOnRandomBytes) {
    // Bytes drawn mostly from lead and continuation ranges, so every path is taken often.
    const unsigned char alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xAD,
                                      0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF,
                                      0xF0, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
    std::mt19937 random(7);
    // Shared by the rounds, so that leftovers of one would show up in the next.
    std::string out;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 12, '\0');
        for (char& b : bytes) b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        const std::string expected = reference::DisplayText(bytes);
        DecodeDisplayText(bytes, out);
        ASSERT_EQ(out, expected) << testing::PrintToString(bytes);
        // The text must not outgrow its input: a lone surrogate's three bytes become the three of
        // U+FFFD, and an encoded pair shrinks from six bytes to four.
        ASSERT_LE(out.size(), bytes.size());
    }
}

TEST(DecodeDisplayText, ReplacesTheContentAndKeepsTheBuffer) {
    std::string out;
    out.reserve(256);
    // The reserved 256 bytes exceed the texts below, so no call needs new storage; a changed
    // address would mean the buffer was replaced.
    const char* buffer = out.data();
    DecodeDisplayText("first " + kEmoji, out);
    EXPECT_EQ(out, "first " + kEmoji);
    DecodeDisplayText("\xC3", out);
    EXPECT_EQ(out, "");
    DecodeDisplayText("second", out);
    EXPECT_EQ(out, "second");
    EXPECT_EQ(out.data(), buffer);
}

}  // namespace
