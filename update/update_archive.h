#pragma once
// The update archive (a ZIP file): its entry names are untrusted. Every entry is checked
// before anything is written; then all files are inflated into a staging folder inside the
// destination, counting the bytes that really come out, and only when every one of them is
// whole are they moved into place. A refused, damaged or too large archive leaves the
// destination as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

inline constexpr size_t kMaxArchiveEntries = 10000;
inline constexpr std::uint64_t kMaxUnpackedBytes = 512ull * 1024 * 1024;

struct ArchiveLimits {
    size_t maxEntries = kMaxArchiveEntries;
    std::uint64_t maxBytes = kMaxUnpackedBytes; // inflated bytes of all entries together
};

enum class ArchiveProblem {
    None,
    NotAnArchive,      // no readable ZIP directory
    BadName,           // "..", absolute, drive letter, backslash, empty part, control byte
    Link,              // a symbolic link entry
    SpecialFile,       // a device, pipe or socket entry
    Encrypted,         // needs a password
    UnsupportedMethod, // neither stored nor deflated
    Duplicate,         // two entries for one path, or a file where another entry has a folder
    TooManyEntries,    // more than maxEntries
    TooLarge,          // more than maxBytes, declared or inflated
    SizeMismatch,      // an entry inflates to more (or less) than its declared size
    Damaged,           // the compressed data or its checksum is wrong
    MissingFile,       // the file the caller requires is not in the archive
    BlockedPath,       // the destination has a link, or a file where a folder must go
    WriteFailed,       // the destination could not be written
};

// What the problem is, in plain English, e.g. "an entry name leaves the folder".
std::string_view ArchiveProblemText(ArchiveProblem problem);

struct ArchiveEntry {
    std::string name; // UTF-8, "/"-separated, without a trailing "/"
    bool directory = false;
    std::uint64_t size = 0; // declared
    unsigned mode = 0;      // permission bits the file gets
};

struct ArchiveCheck {
    ArchiveProblem problem = ArchiveProblem::None;
    std::string entry; // the name at fault (bytes that are no text shown as \xNN)
    std::vector<ArchiveEntry> entries;
};

// Lists and checks every entry of the archive without writing anything. Names that are not
// flagged UTF-8 are read as GBK, as Chinese Windows archivers write them.
ArchiveCheck CheckUpdateArchive(std::string_view archive, const ArchiveLimits& limits = {});

struct UnpackOptions {
    ArchiveLimits limits;
    std::string requiredFile; // non-empty: a file entry of this name must be present
    std::function<void(int percent)> progress;
};

struct UnpackResult {
    ArchiveProblem problem = ArchiveProblem::None;
    std::string entry;                // the name at fault, if any
    std::vector<std::string> written; // the files written, in archive order
    bool ok() const { return problem == ArchiveProblem::None; }
};

// Checks the archive, then unpacks it into `destination` (which must exist), replacing files
// of the same names. On any failure nothing in the destination has changed.
UnpackResult UnpackUpdateArchive(std::string_view archive, const std::filesystem::path& destination,
                                 const UnpackOptions& options = {});

} // namespace lanxi
