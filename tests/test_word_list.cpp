#include "word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "zelt_error.h"

namespace {

std::vector<std::string> Words(const StringPack& pack) {
    std::vector<std::string> words;
    for (std::size_t k = 0; k < pack.Size(); ++k) words.emplace_back(pack[k]);
    return words;
}

// The line rule of the label list: CR LF, a lone CR and a lone LF each end one line.
TEST(SplitWordList, OneWordALineWithBlankLinesSkipped) {
    const struct {
        std::string bytes;
        std::vector<std::string> words;
    } cases[] = {
        {"guard\nsmith\n", {"guard", "smith"}},
        {"guard\r\nsmith", {"guard", "smith"}},
        {"\n\r\nguard\n\n", {"guard"}},
        {"a b\rc\n", {"a b", "c"}},
        {"guard\rsmith\r", {"guard", "smith"}},
        {"guard\n\rsmith\r\r\nelder", {"guard", "smith", "elder"}},
        {"", {}},
        {"\xEF\xBB\xBFguard\n", {"guard"}},
        {"\xEF\xBB\xBF", {}},
        {"bob\nal\nbob\r\nAl\ral\n", {"bob", "al", "Al"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(Words(SplitWordList(c.bytes)), c.words);
    }
}

// Enough words that the table of those kept wraps around and its hashes share places: each
// word still comes once, at its first place, and MaxLength is the longest.
TEST(SplitWordList, KeepsEachOfManyWordsOnceInTheirOrder) {
    std::mt19937 random(7);
    std::string bytes;
    std::vector<std::string> expected;
    std::unordered_set<std::string> seen;
    std::size_t longest = 0;
    for (int k = 0; k < 50000; ++k) {
        std::string word = "w" + std::to_string(random() % 20000);
        word.append(random() % 3, 'x');
        bytes += word + (k % 2 == 0 ? "\n" : "\r\n");
        if (seen.insert(word).second) expected.push_back(word);
        longest = std::max(longest, word.size());
    }
    const StringPack pack = SplitWordList(bytes);
    EXPECT_EQ(Words(pack), expected);
    EXPECT_EQ(pack.MaxLength(), longest);
}

// A mapped list that another program rewrites between the count and the split can hold more
// words than were counted: the builder keeps each once all the same, and does not hang on a
// full table.
TEST(StringPackBuilder, KeepsEachOfMoreStringsThanItWasToldOf) {
    const struct {
        std::size_t told;
        int given;
    } cases[] = {{0, 3}, {1, 40}, {10, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.told << " told, " << c.given << " given");
        std::vector<std::string> strings, expected;
        std::unordered_set<std::string> seen;
        for (int k = 0; k < c.given; ++k) {
            strings.push_back("s" + std::to_string(k % (c.given / 3 + 1)));
            if (seen.insert(strings.back()).second) expected.push_back(strings.back());
        }
        StringPackBuilder builder(c.told, 0);
        for (const std::string& s : strings) builder.Add(s);
        EXPECT_EQ(Words(builder.Take()), expected);
    }
}

TEST(WordListName, IsTheFileNameWithoutFolderAndExtension) {
    const std::pair<const char*, const char*> cases[] = {{"lists/names.txt", "names"},
                                                         {"names", "names"},
                                                         {"/a.b/names", "names"},
                                                         {"npc.names.txt", "npc.names"},
                                                         {".hidden", ".hidden"}};
    for (const auto& [path, name] : cases) EXPECT_EQ(WordListName(path), name) << path;
}

class LoadWordListTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelt-words-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir_;
};

TEST_F(LoadWordListTest, ReadsTheWordsUnderTheBaseName) {
    const WordList list = LoadWordList(Write("names.txt", "guard\r\nsmith\r\n"));
    EXPECT_EQ(list.name, "names");
    EXPECT_EQ(Words(*list.words), (std::vector<std::string>{"guard", "smith"}));
}

// Each error names the list as zelt shows it, "FILE: message". An input that is no regular
// file is read up to the cap, as every other input is.
TEST_F(LoadWordListTest, RefusesWhatIsNoWordList) {
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_ + "/missing.txt", "cannot open word list: No such file or directory"},
        {dir_, "is a directory, not a word list"},
        {Write("empty.txt", ""), "no words in the list"},
        {Write("blank.txt", "\r\n\n"), "no words in the list"},
        {"/dev/zero", "larger than 1 MiB, the limit for input that is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            (void)LoadWordList(c.path, std::uint64_t{1} << 20);
            ADD_FAILURE() << "no error";
        } catch (const ZeltError& error) {
            EXPECT_EQ(CommandLineText(error), c.path + ": " + c.message);
        }
    }
}

}  // namespace
