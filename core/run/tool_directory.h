#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zelt_error.h"

// Where the label list (Projects/LabelNames.list) and the exports (Parsed/) are found.
//
// Portable: the directory of the program file itself, as in a build tree or an unpacked folder.
// Installed: the program sits in the folder that programs are installed in (bin/ unless the
// build's install directories say otherwise), and the data directory beside it (share/)
// holds velmora-zelt-parser/ with the installed label list; the tool directory is then the user's
// own data directory, $XDG_DATA_HOME/velmora-zelt-parser/ (by default
// ~/.local/share/velmora-zelt-parser/). The installed list lies outside Projects/, so that an
// installation into the user's own data directory (--prefix ~/.local) never replaces the
// user's list.
enum class ToolLayout { Portable, Installed };

// The name of the installed data folder, under share/ and under the user's data directory.
inline constexpr std::string_view kDataFolderName = "velmora-zelt-parser";
// The installed label list's name in that folder.
inline constexpr std::string_view kInstalledListName = "LabelNames.list";

// The part of the environment that decides the installed tool directory.
struct ToolEnvironment {
    std::string xdgDataHome;  // $XDG_DATA_HOME, empty when unset
    std::string home;         // $HOME, empty when unset
};

struct ResolvedToolDirectory {
    std::string path;  // ends in '/'
    ToolLayout layout = ToolLayout::Portable;
    std::string installedList;  // Installed: the list a missing user list is copied from
};

// Finds the tool directory of the program file at programPath (an absolute path), creating
// nothing. Throws ZeltError when the installed layout has no absolute home to live in.
ResolvedToolDirectory LocateToolDirectory(std::string_view programPath,
                                          const ToolEnvironment& environment);

// What a run takes from the tool directory: the folder alone (for Parsed/), or the label list.
enum class ToolUse { Folder, List };

// Installed: creates the user's directory when missing; for the list also its Projects/, and
// seeds Projects/LabelNames.list from the installed copy when it is missing (an existing list is
// never replaced). Portable: nothing. Returns why that could not be done, if so.
std::optional<ZeltError> PrepareToolDirectory(const ResolvedToolDirectory& directory,
                                              ToolUse use = ToolUse::List);

// Both, for the window, which needs the directory from its start; a failure to prepare is left
// for the run to report, when it cannot open the list.
ResolvedToolDirectory ResolveToolDirectory(std::string_view programPath,
                                           const ToolEnvironment& environment);

// The running program's own file, and this process's environment (HOME from the user database
// when it is unset).
std::string RunningProgramPath();
ToolEnvironment ProcessToolEnvironment();

// The tool directory of this process: the one place the front ends resolve it.
ResolvedToolDirectory ResolveProcessToolDirectory();

// The same for a command-line program, located only: it is prepared, and its error told, only
// when a run needs the directory; help, the version and label hashes never do.
struct CommandToolDirectory {
    ResolvedToolDirectory directory;  // its path empty when it could not be found
    std::optional<ZeltError> unresolved;
};
CommandToolDirectory ResolveCommandToolDirectory();
