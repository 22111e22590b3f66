// Table names that shells and other tools stumble over convert into exactly that name in Parsed.

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "label_hash.h"
#include "test_faults_common.h"

namespace {

namespace fs = std::filesystem;

// Directories are listed along with files, so a stray folder made during a conversion shows up as
// a difference just like a stray file.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(entry.path().string());
    return paths;
}

struct NameCase {
    const char* label;
    std::string name;
};

// Failure output shows the label, since the names themselves may hold line ends or bytes that are
// not text.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class OddTableName : public testing::TestWithParam<NameCase> {};

TEST_P(OddTableName, ConvertsIntoThatNameInParsedAndNowhereElse) {
    const std::string& name = GetParam().name;
    TempToolDir dir;
    dir.WriteList("HELLO\r\nlast\r\n");
    const std::string table = dir.Write("in/" + name, MakeTable({{HashLabel("HELLO"), "Hi"}}));
    // The list and the table are already written here, so whatever is missing from this snapshot
    // later came from the conversion.
    const std::set<std::string> before = Tree(dir.Path());

    RecordingView view(table);
    ASSERT_EQ(Convert(view, dir), "");

    std::set<std::string> added = Tree(dir.Path());
    for (const std::string& path : before) added.erase(path);
    const std::string exportPath = dir.Path() + "Parsed/" + name + ".txt";
    // The whole set is compared, so a second file, or a backslash taken as a directory separator,
    // fails the test even if the right export exists too.
    EXPECT_EQ(added, std::set<std::string>{exportPath});
    EXPECT_EQ(ReadWholeFile(exportPath), ExportEntry("HELLO", "Hi"));
    EXPECT_TRUE(CanLockExclusively(table));
}

// The label also serves as the test's name, because GoogleTest accepts just letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Names, OddTableName,
    testing::Values(NameCase{"Spaces", "my  lang file.ZELT"},
                    NameCase{"NotUtf8", "lang\xFF\xFE\xE9.ZELT"},
                    NameCase{"Backslash", "dir\\lang.ZELT"},
                    NameCase{"LeadingDash", "-rf lang.ZELT"}, NameCase{"Newline", "lang\n.ZELT"},
                    NameCase{"NoExtension", "lang"}, NameCase{"OnlyDots", "...ZELT"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

}  // namespace
