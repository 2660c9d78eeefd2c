#pragma once
// The pieces of installing an update that the updater library and the unpacker share: the
// names of their files, the unattended switch for tests, and the unpacker's hold on the old
// program.
#include <filesystem>
#include <string>
#include <string_view>

namespace lanxi {

inline constexpr std::string_view kUpdaterLibraryFile = "update.dll";
inline constexpr std::string_view kUnpackerFile = "zip.exe";
inline constexpr std::string_view kUpdateArchiveFile = "update.zip";

// LANXI_UPDATE_UNATTENDED=1 (for tests): the updater and the unpacker ask no questions and
// show no message boxes (what they would show goes to standard error), a failed download
// closes the download window, and the unpacker's fixed waits last a tenth as long.
bool UpdateUnattended();
// A fixed wait of the updater, shortened when unattended.
int UpdateWaitMilliseconds(int milliseconds);

// Whether `program` is a plain file name (no folder, not "." or ".."), as the unpacker's
// command line must give it.
bool IsPlainFileName(std::string_view program);

// Keeps the old program as program + ".bak" beside it while the program itself stays in place
// (a hard link, or a copy where no link can be made), so that the program file is runnable at
// every moment of the update. False when the program file is missing or no copy can be made.
bool KeepOldProgram(const std::filesystem::path& directory, const std::string& program);
// After a refused or failed unpack: the ".bak" back in place of the program (when it is there).
void RestoreOldProgram(const std::filesystem::path& directory, const std::string& program);
// After a successful unpack: the new program gets the old one's execute permission (an
// archive made on Windows carries none), then the updater library and the ".bak" are deleted.
void FinishUpdate(const std::filesystem::path& directory, const std::string& program);

} // namespace lanxi
