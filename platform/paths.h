#pragma once
// Well-known folders. The program directory (rule files, later the bookshelf) is the one
// --home DIR or LANXI_HOME names; without them, the executable's folder, or for an installed
// copy the user's data folder (see ChooseProgramDirectory). The configuration directory (where
// the settings file lives) is $XDG_CONFIG_HOME or ~/.config unless --config DIR or LANXI_CONFIG
// names another. Tests and the demo set both, so they never touch a real home.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

struct PathOverrides {
    std::filesystem::path home;   // empty: not given
    std::filesystem::path config; // empty: not given
    std::filesystem::path temp;   // empty: a private folder under the system's temporary folder
    // The first problem with what was given, e.g. "--home needs a folder"; empty when none.
    // The folders above are still usable as before: a missing value counts as not given.
    std::string error;
};

// Takes --home DIR and --config DIR (also --home=DIR) out of args, falling back to the
// environment variables; the remaining arguments stay in args. A flag without its folder (the
// last argument, or "--home=") and a folder that is an existing file are reported in error.
PathOverrides TakePathOverrides(std::vector<std::string>& args);

// What ConfigurePaths makes the program directory, from the --home / LANXI_HOME folder (empty:
// not given), the executable's folder and the values of $XDG_DATA_HOME and $HOME (empty: not
// set). Without a home folder, an executable's folder that looks installed (this user cannot
// write it, or ../share/lanxi exists beside it) gives $XDG_DATA_HOME/lanxi, else
// $HOME/.local/share/lanxi; any other gives itself, as does an installed one when neither
// variable names a folder. Nothing is created.
std::filesystem::path ChooseProgramDirectory(const std::filesystem::path& home,
                                             const std::filesystem::path& executableDirectory,
                                             std::string_view xdgDataHome,
                                             std::string_view userHome);

// Sets the folders for the whole process; a user data folder chosen as the program directory
// is created (private to this user) when missing.
void ConfigurePaths(const PathOverrides& overrides);

std::filesystem::path ProgramDirectory();
// The running program's own file (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ExecutablePath();
std::filesystem::path ConfigDirectory();
// A folder only this user can write; empty when none could be made.
std::filesystem::path TempDirectory();

std::filesystem::path SettingsPath(); // ConfigDirectory / "岚溪_rdzw.ini"
// TempDirectory / name; empty when there is no temporary folder.
std::filesystem::path TempFilePath(std::string_view name);
std::filesystem::path StartPagePath(); // TempFilePath("findex.html")

} // namespace lanxi
