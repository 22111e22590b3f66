// The labels of a few hashes, found by hashing the list on threads: the same answers as the
// dictionary's index.
#include "label_subset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "label_dictionary.h"
#include "label_hash.h"
#include "zelt_error.h"

namespace {

TEST(LabelSubset, AnswersAsTheDictionaryDoes) {
    std::mt19937 random(99);
    // Many lines, so that several threads share them; duplicates early and late, line ends of
    // every kind, empty lines, and a last line that is never a name.
    std::string big;
    for (int i = 0; i < 100000; ++i) {
        big += "zone" + std::to_string(random() % 70000);
        big += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
        if (i % 1000 == 0) big += "\r\n";
    }
    const std::string lists[] = {
        "menu.start\r\nmenu.quit\r\nmenu.start\r\nlast.line\r\n",
        "a\nb\r\rc\r\n\nlast",
        "only.line",
        "dup\r\ndup\r\nother\r\ndup",
        "\r\n\r\nx\r\n\n\r",
        std::string("before\r\nnul\0after\r\nmore\r\n", 25),
        "one\r\nlast\n",
        big + "last.of.the.big.list\r\n",
    };
    for (const std::string& list : lists) {
        SCOPED_TRACE(list.substr(0, 40));
        LabelDictionary dictionary;
        dictionary.LoadBytes(list, "list");
        dictionary.BuildIndex();
        std::vector<std::uint32_t> hashes = {0, 0xFFFFFFFFu, HashLabel("not.in.the.list")};
        for (std::size_t i = 0; i < dictionary.Names().Count(); ++i)
            if (i % 7 != 3) hashes.push_back(HashLabel(dictionary.Names().Line(i)));
        for (const unsigned threads : {1u, 4u}) {
            const LabelSubset subset(list, hashes, threads);
            for (const std::uint32_t hash : hashes) {
                std::array<char, 10> a{};
                std::array<char, 10> b{};
                ASSERT_EQ(subset.Lookup(hash, a), dictionary.Lookup(hash, b)) << hash;
            }
        }
    }
}

TEST(LabelSubset, AListWithoutLinesIsAnError) {
    try {
        LabelSubset(std::string_view("\0menu.start\r\n", 13), {1}, 1, "empty.list");
        ADD_FAILURE() << "no error";
    } catch (const ZeltError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::EmptyLabelList);
        EXPECT_EQ(error.path(), "empty.list");
    }
}

}  // namespace
