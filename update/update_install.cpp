/*
 * Helps the unpacker swap the program file. KeepOldProgram makes a ".bak" beside the program
 * before the unpack. Afterwards, RestoreOldProgram puts it back after a failure, or FinishUpdate
 * carries over the execute bits and deletes the backup and the updater library after a success.
 * Paths are built as directory / program, which is why KeepOldProgram and RestoreOldProgram first
 * check for a plain file name. The unattended switch reads its environment variable afresh on each
 * call.
 */
#include "update/update_install.h"

#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace lanxi {

namespace {

std::filesystem::path backupOf(const std::filesystem::path& directory, const std::string& program) {
    return directory / (program + ".bak");
}

} // namespace

bool UpdateUnattended() {
    const char* value = std::getenv("LANXI_UPDATE_UNATTENDED");
    // Only the exact value "1" counts; any other value, or none, leaves the updater attended.
    return value && std::string_view(value) == "1";
}

int UpdateWaitMilliseconds(int milliseconds) {
    // Integer division: a 2500 ms wait becomes 250, and any wait under 10 ms becomes 0.
    return UpdateUnattended() ? milliseconds / 10 : milliseconds;
}

bool IsPlainFileName(std::string_view program) {
    // Refuses names that would leave the folder or name the folder itself, and names with a NUL
    // byte, which would cut the C path short.
    return !program.empty() && program != "." && program != ".." &&
           program.find('/') == std::string_view::npos &&
           program.find('\0') == std::string_view::npos;
}

bool KeepOldProgram(const std::filesystem::path& directory, const std::string& program) {
    const std::filesystem::path current = directory / program;
    const std::filesystem::path backup = backupOf(directory, program);
    struct stat st {};
    // lstat does not follow links, so a symbolic link or a folder at the program's name is refused
    // rather than backed up.
    if (!IsPlainFileName(program) || ::lstat(current.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(backup, ec); // a leftover of an earlier update
    // link() fails on an existing name, which is why the stale backup is removed first. A hard
    // link leaves the program in place at once; where the file system refuses one, a full copy is
    // made instead.
    if (::link(current.c_str(), backup.c_str()) == 0) {
        return true;
    }
    // copy_file with default options fails on an existing target; here the target was just
    // removed.
    return std::filesystem::copy_file(current, backup, ec) && !ec;
}

void RestoreOldProgram(const std::filesystem::path& directory, const std::string& program) {
    const std::filesystem::path backup = backupOf(directory, program);
    const std::filesystem::path current = directory / program;
    struct stat st {};
    struct stat now {};
    // A missing backup, or one that is not a regular file, leaves the program as it is.
    if (!IsPlainFileName(program) || ::lstat(backup.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    // Still the same file (the link KeepOldProgram made): rename() would leave both names.
    if (::lstat(current.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
        ::unlink(backup.c_str());
    } else {
        ::rename(backup.c_str(), current.c_str());
    }
}

void FinishUpdate(const std::filesystem::path& directory, const std::string& program) {
    const std::filesystem::path current = directory / program;
    const std::filesystem::path backup = backupOf(directory, program);
    struct stat old {};
    struct stat now {};
    // The new file keeps its own bits and gains the old one's execute bits for owner, group and
    // others. With no backup, nothing changes.
    if (::stat(backup.c_str(), &old) == 0 && ::stat(current.c_str(), &now) == 0) {
        ::chmod(current.c_str(), (now.st_mode | (old.st_mode & 0111)) & 07777);
    }
    std::error_code ec;
    // Both removals ignore errors, so an already missing file is no failure.
    std::filesystem::remove(directory / kUpdaterLibraryFile, ec);
    std::filesystem::remove(backup, ec);
}

} // namespace lanxi
