#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi {

inline constexpr size_t kDefaultReadLimit = 256u * 1024 * 1024;

enum class FileReadError {
    None,
    NotAFile,  // missing, or a folder, device or pipe
    TooLarge,  // more than maxBytes, by its size or by what reading it gave
    Unreadable // no permission, or a read error
};

struct FileReadResult {
    std::string bytes; // empty on failure
    FileReadError error = FileReadError::None;
};

// The whole file as bytes, or why not. A file whose size is over maxBytes is refused before
// anything is read.
FileReadResult ReadFileWithReason(const std::filesystem::path& path,
                                  size_t maxBytes = kDefaultReadLimit);

// ReadFileWithReason's bytes; nullopt on any failure.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path,
                                         size_t maxBytes = kDefaultReadLimit);

// What ReadFileWithReason would refuse the file for by looking at it alone (kind and size),
// without opening it; None when it looks readable.
FileReadError FileReadProblem(const std::filesystem::path& path,
                              size_t maxBytes = kDefaultReadLimit);

// Writes through a temporary file in the same folder and renames it over the target, so a
// crash leaves either the old or the new file, never half of one. Creates missing folders.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace lanxi
