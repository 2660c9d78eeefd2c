#include "platform/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanxi {

namespace {

// Only regular files: a folder or a device would report a size that is no size at all, and
// reading a pipe would wait for a writer.
FileReadError problemOf(const struct stat& st, size_t maxBytes) {
    if (!S_ISREG(st.st_mode)) {
        return FileReadError::NotAFile;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return FileReadError::TooLarge;
    }
    return FileReadError::None;
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

FileReadError FileReadProblem(const std::filesystem::path& path, size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return FileReadError::NotAFile;
    }
    return problemOf(st, maxBytes);
}

FileReadResult ReadFileWithReason(const std::filesystem::path& path, size_t maxBytes) {
    FileReadResult result;
    // The checks look at the file that was opened, so a file swapped for a pipe in between
    // cannot make the read wait; opening does not wait either.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        result.error = FileReadProblem(path, maxBytes);
        if (result.error == FileReadError::None) {
            result.error = FileReadError::Unreadable;
        }
        return result;
    }
    result.error = problemOf(st, maxBytes);
    if (result.error != FileReadError::None) {
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    // Read to the end rather than trusting the size, which may change or be zero (/proc).
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = FileReadError::Unreadable;
            return result;
        }
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            result.error = FileReadError::TooLarge;
            return result;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
    result.bytes = std::move(bytes);
    return result;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes) {
    FileReadResult r = ReadFileWithReason(path, maxBytes);
    if (r.error != FileReadError::None) {
        return std::nullopt;
    }
    return std::move(r.bytes);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    // The replacement keeps the permissions the user gave the file.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // Unique per process and call, so concurrent writers never share a temporary file; created
    // exclusively, so nothing someone else put there (a file, a link) is written through.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path;
        temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    if (replacing) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    {
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            std::filesystem::remove(temp, ec);
            return false;
        }
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fflush(f) == 0 && ok;
        ok = ::fsync(::fileno(f)) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace lanxi
