/*
 * Checks how a program's path and two environment values decide which folder a tool works in, and
 * what gets created there. A table of cases drives one parameterized test: it plants files in a
 * scratch folder, resolves the directory, then compares the path, the layout and the label list
 * left on disk. The remaining tests split resolving into locating and preparing, provoke errors,
 * and cover an empty program path and the running test program itself.
 */
#include "tool_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "install_layout.h"
#include "run_fixtures.h"
#include "zelt_error.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledList = "installed.name\r\n";

// In a case, usr/ is the installation prefix and usr/bin/ the folder programs are installed in,
// whatever the build's install directories call it.
std::string ProgramPath(const std::string& program) {
    // rfind from position 0 matches only at the start. The prefix is 8 characters long, so
    // substr(8) leaves the program's name: with "sbin" as the install folder, "usr/bin/zelt2txt"
    // becomes "usr/sbin/zelt2txt", while "build/bin/zelt2txt" stays as it is.
    if (program.rfind("usr/bin/", 0) != 0) return program;
    return "usr/" + std::string(kInstallBinName) + "/" + program.substr(8);
}

// Where the installed label list lies under usr/.
std::string InstalledListPath() {
    // lexically_normal folds any ".." by text alone, which matters because the bin folder need not
    // exist on disk when the list is written. With "bin" and "../share" the result is
    // "usr/share/velmora-zelt-parser/LabelNames.list".
    return (fs::path("usr") / kInstallBinName / kInstallBinToData / "velmora-zelt-parser" /
            "LabelNames.list")
        .lexically_normal()
        .string();
}

// Paths in a case are relative to a fresh scratch folder; "~" stands for it.
struct LayoutCase {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* program;                  // where the program file sits
    bool installedListPresent;            // the installed LabelNames.list, under usr/
    bool projectsBesideProgram;           // a portable Projects/LabelNames.list
    bool userProjectsPresent;             // the user's directory with its Projects/ exists
    // nullopt writes no file, "" writes an empty one; EmptyExistingListKept rests on that
    // difference.
    std::optional<const char*> userList;  // a list already in the user's directory
    const char* xdgDataHome;              // "" when unset
    const char* home;
    // Ends in a slash, since the test appends "Projects/LabelNames.list" straight to the resolved
    // path.
    const char* expectedPath;
    ToolLayout expectedLayout;
    std::optional<const char*> expectedUserList;  // the user's list afterwards; none: absent
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of LayoutCase;
// without it a failing case is printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

// The test plants the user's files here, so a case that sets userProjectsPresent or userList must
// leave xdgDataHome empty and have "~/home" as home.
constexpr const char* kUserDir = "home/.local/share/velmora-zelt-parser/";

const LayoutCase kCases[] = {
    {"Portable", "tool/velmora-zelt-parser", true, true, false, std::nullopt, "", "~/home",
     "~/tool/", ToolLayout::Portable, std::nullopt},
    {"PortableWithoutProjects", "tool/zelt2txt", true, false, false, std::nullopt, "", "~/home",
     "~/tool/", ToolLayout::Portable, std::nullopt},
    {"BuildTreeBinIsPortable", "build/bin/zelt2txt", false, false, false, std::nullopt, "",
     "~/home", "~/build/bin/", ToolLayout::Portable, std::nullopt},
    {"InstalledUnderXdgDataHome", "usr/bin/zelt2txt", true, false, false, std::nullopt, "~/data",
     "~/home", "~/data/velmora-zelt-parser/", ToolLayout::Installed, kInstalledList},
    {"InstalledUnderHome", "usr/bin/velmora-zelt-parser", true, false, false, std::nullopt, "",
     "~/home", "~/home/.local/share/velmora-zelt-parser/", ToolLayout::Installed, kInstalledList},
    {"RelativeXdgDataHomeIsIgnored", "usr/bin/zelt2txt", true, false, false, std::nullopt, "data",
     "~/home", "~/home/.local/share/velmora-zelt-parser/", ToolLayout::Installed, kInstalledList},
    {"TrailingSlashesDropped", "usr/bin/zelt2txt", true, false, false, std::nullopt, "~/data//",
     "~/home", "~/data/velmora-zelt-parser/", ToolLayout::Installed, kInstalledList},
    {"MissingListSeeded", "usr/bin/zelt2txt", true, false, true, std::nullopt, "", "~/home",
     "~/home/.local/share/velmora-zelt-parser/", ToolLayout::Installed, kInstalledList},
    {"ExistingListKept", "usr/bin/zelt2txt", true, false, true, "my.own\r\n", "", "~/home",
     "~/home/.local/share/velmora-zelt-parser/", ToolLayout::Installed, "my.own\r\n"},
    {"EmptyExistingListKept", "usr/bin/zelt2txt", true, false, true, "", "", "~/home",
     "~/home/.local/share/velmora-zelt-parser/", ToolLayout::Installed, ""},
};

// gtest builds a new fixture object for each case, so root_ starts afresh and the checks that
// nothing was created cannot be upset by an earlier case.
class ToolDirectoryLayout : public testing::TestWithParam<LayoutCase> {
  protected:
    // "~" at the start of a case's path is the scratch folder.
    std::string At(const char* path) const {
        // Drops "~/" and relies on the scratch path ending in a slash. Text without "~", such as
        // "" or "data", passes unchanged, which keeps the unset and relative cases as they are. A
        // lone "~" would make substr throw.
        const std::string text = path;
        return text.rfind('~', 0) == 0 ? root_.Path() + text.substr(2) : text;
    }
    void Write(const std::string& relative, std::string_view bytes) const {
        root_.Write(relative, bytes);
    }
    TempToolDir root_;
};

TEST_P(ToolDirectoryLayout, ResolvesAndPreparesTheDirectory) {
    const LayoutCase& c = GetParam();
    if (c.installedListPresent) Write(InstalledListPath(), kInstalledList);
    const std::string program = root_.Path() + ProgramPath(c.program);
    if (c.projectsBesideProgram)
        Write(fs::path(ProgramPath(c.program)).parent_path().string() + "/Projects/LabelNames.list",
              "x\n");
    if (c.userProjectsPresent) fs::create_directories(root_.Path() + kUserDir + "Projects");
    if (c.userList) Write(std::string(kUserDir) + "Projects/LabelNames.list", *c.userList);

    // The environment is passed as values, so the variables of the user running the tests play no
    // part.
    const ResolvedToolDirectory resolved =
        ResolveToolDirectory(program, {At(c.xdgDataHome), At(c.home)});

    EXPECT_EQ(resolved.path, At(c.expectedPath));
    EXPECT_EQ(resolved.layout, c.expectedLayout);
    const std::string list = resolved.path + "Projects/LabelNames.list";
    if (c.expectedUserList) {
        EXPECT_EQ(ReadWholeFile(list), std::string(*c.expectedUserList));
        // Nothing but the list is left in Projects/: no temporary file of the seeding.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(resolved.path + "Projects"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"LabelNames.list"});
    } else {
        // Without an expected user list, a list may exist only where the case planted it: true for
        // Portable, false for the other two portable cases.
        EXPECT_EQ(fs::exists(list), c.projectsBesideProgram);
        // Portable use creates nothing, neither beside the program nor in the home.
        EXPECT_FALSE(fs::exists(root_.Path() + "home"));
        EXPECT_FALSE(fs::exists(root_.Path() + "data"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolDirectoryLayout, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ToolDirectory, InstalledWithoutAnAbsoluteHomeIsAnError) {
    TempToolDir root;
    root.Write(InstalledListPath(), kInstalledList);
    // Unset and relative values must fail alike, as neither gives an absolute place for the user's
    // directory.
    for (const ToolEnvironment& environment :
         {ToolEnvironment{"", ""}, ToolEnvironment{"data", "home"}}) {
        SCOPED_TRACE(environment.xdgDataHome + "|" + environment.home);
        EXPECT_THROW(
            ResolveToolDirectory(root.Path() + ProgramPath("usr/bin/zelt2txt"), environment),
            ZeltError);
    }
}

// Locating makes nothing; preparing makes the directory, or says why it cannot.
TEST(ToolDirectory, OnlyPreparingMakesTheDirectoryAndTellsWhyItCannot) {
    TempToolDir root;
    root.Write(InstalledListPath(), kInstalledList);
    const std::string program = root.Path() + ProgramPath("usr/bin/zelt");
    const ResolvedToolDirectory located = LocateToolDirectory(program, {"", root.Path() + "home"});
    EXPECT_EQ(located.layout, ToolLayout::Installed);
    EXPECT_FALSE(fs::exists(root.Path() + "home"));
    // Failure comes back as a value here, not as an exception; nullopt means the directory is
    // ready and the list seeded.
    EXPECT_EQ(PrepareToolDirectory(located), std::nullopt);
    EXPECT_EQ(ReadWholeFile(located.path + "Projects/LabelNames.list"),
              std::string(kInstalledList));

    // A plain file in the place of a parent folder blocks creation even for root, which a
    // permission bit would not.
    root.Write("a-file", "");
    const std::optional<ZeltError> blocked =
        PrepareToolDirectory(LocateToolDirectory(program, {"", root.Path() + "a-file/home"}));
    ASSERT_TRUE(blocked.has_value());
    // The message names the topmost folder that could not be made, not the full path below it.
    EXPECT_EQ(CommandLineText(*blocked),
              root.Path() +
                  "a-file/home: cannot make this folder of the tool directory: Not a directory");
}

TEST(ToolDirectory, UnknownProgramPathIsTheCurrentDirectory) {
    const ResolvedToolDirectory resolved = ResolveToolDirectory("", {"", "/nonexistent"});
    EXPECT_EQ(resolved.path, "./");
    EXPECT_EQ(resolved.layout, ToolLayout::Portable);
}

TEST(ToolDirectory, ThisProcessIsPortableInTheBuildTree) {
    const ResolvedToolDirectory resolved = ResolveProcessToolDirectory();
    EXPECT_EQ(resolved.layout, ToolLayout::Portable);
    // Finding this test's own executable proves the path came from the running process, so the
    // check depends on the program being named test_tool_directory.
    EXPECT_TRUE(fs::is_regular_file(resolved.path + "test_tool_directory")) << resolved.path;
}

}  // namespace
