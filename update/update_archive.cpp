/*
 * Checks and unpacks a ZIP update archive held in memory, reading it through minizip with custom
 * I/O callbacks. listArchive walks the central directory once, rejecting bad names, links, special
 * files, encrypted entries, unsupported methods, duplicate paths and archives over their limits,
 * and it records where each entry starts. UnpackUpdateArchive then inflates every file into a
 * staging folder inside the destination, counting and CRC-checking the output actually produced.
 * Only after that does Commit rename the files into place, and it can undo that step.
 * CheckUpdateArchive runs the listing step alone, and every result carries an ArchiveProblem plus,
 * where known, the name of the offending entry.
 */
#include "update/update_archive.h"

#include "text/gbk_convert.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanxi {

namespace {

// Bit 11 of the general-purpose flag marks a UTF-8 name; names without it go to GbkToUtf8Exact
// unless they are plain ASCII.
constexpr unsigned kUtf8NameFlag = 0x800;
// Bit 0 of the general-purpose flag marks an encrypted entry.
constexpr unsigned kEncryptedFlag = 0x1;
constexpr int kStored = 0;
constexpr int kDeflated = Z_DEFLATED;
// Each of the two buffers used by the inflater is 65536 bytes.
constexpr size_t kChunk = 64 * 1024;

// minizip reads the archive from memory, so what is checked (and what a signature covered)
// is exactly what is unpacked.
struct MemoryFile {
    // pos never exceeds data.size(): memorySeek refuses such targets and memoryRead advances only
    // by what it copied.
    std::string_view data;
    ZPOS64_T pos = 0;
};

// Only read mode is accepted. The file name is ignored, and the stream handle is the MemoryFile
// itself, rewound to its start.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    static_cast<MemoryFile*>(opaque)->pos = 0;
    return opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    // Because pos never exceeds the size, left cannot underflow. Example: with 100 bytes, pos 90
    // and a request of 64, n is 10, and a further read returns 0.
    const ZPOS64_T left = f->data.size() - f->pos;
    const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    std::memcpy(buffer, f->data.data() + f->pos, n);
    f->pos += n;
    return n;
}

// Every write reports 0 bytes, since only read mode can be opened.
uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->pos;
}

// Example: for 100 bytes, SEEK_END with offset 0 gives pos 100, while SEEK_CUR from pos 90 with
// offset 20 returns -1. Testing base > size - offset instead of base + offset > size avoids
// unsigned wraparound.
long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* f = static_cast<MemoryFile*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = f->pos;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = f->data.size();
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    if (offset > f->data.size() || base > f->data.size() - offset) {
        return -1;
    }
    f->pos = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf) {
    return 0;
}

// No stream error is ever reported; short reads surface as failing minizip calls instead.
int ZCALLBACK memoryError(voidpf, voidpf) {
    return 0;
}

// Closes the unzFile whenever a ZipPtr goes out of scope, on every return path.
struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipPtr = std::unique_ptr<void, ZipCloser>;

// io.opaque points at `file`, so the MemoryFile must outlive the returned handle. A null result
// means minizip found no usable archive in the bytes.
ZipPtr openArchive(MemoryFile& file) {
    zlib_filefunc64_def io{};
    io.zopen64_file = memoryOpen;
    io.zread_file = memoryRead;
    io.zwrite_file = memoryWrite;
    io.ztell64_file = memoryTell;
    io.zseek64_file = memorySeek;
    io.zclose_file = memoryClose;
    io.zerror_file = memoryError;
    io.opaque = &file;
    return ZipPtr(unzOpen2_64("archive", &io));
}

// An empty string counts as ASCII.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Checks structure only: the lead byte gives the number of continuation bytes, and each of these
// must have the form 10xxxxxx. A stray continuation byte or a lead from 0xF8 up yields 4 and
// fails. Example: E4 B8 AD passes, but E4 B8 alone fails because only two bytes remain.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t more = c < 0x80             ? 0
                            : (c & 0xE0) == 0xC0 ? 1
                            : (c & 0xF0) == 0xE0 ? 2
                            : (c & 0xF8) == 0xF0 ? 3
                                                 : 4;
        // s.size() - i <= more means that fewer than `more` bytes follow the lead byte.
        if (more == 4 || s.size() - i <= more) {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

// The name for messages: bytes that are no printable ASCII as \xNN.
std::string printable(std::string_view raw) {
    // Example: the bytes 'a' followed by 0x0A become the seven characters a\x0A.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// ASCII names pass unchanged whatever the flag says, flagged names must be well-formed UTF-8, and
// all others go through GbkToUtf8Exact, whose empty result rejects the name.
std::optional<std::string> decodeName(std::string_view raw, bool utf8) {
    if (isAscii(raw)) {
        return std::string(raw);
    }
    if (utf8) {
        return isUtf8(raw) ? std::optional<std::string>(raw) : std::nullopt;
    }
    return GbkToUtf8Exact(raw);
}

// Checks a decoded name; on success `name` loses a directory's trailing "/".
ArchiveProblem checkName(std::string& name, bool& directory) {
    // Example: "bin/" becomes "bin" with directory set, while "/x", "a//b", "a/./b", "../x" and
    // "a/" followed by another slash all fail.
    if (name.empty() || name.front() == '/') {
        return ArchiveProblem::BadName;
    }
    for (char c : name) {
        // A backslash is a separator on Windows ("a\..\b"); a colon makes "C:x" a drive path.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == ':') {
            return ArchiveProblem::BadName;
        }
    }
    if (name.back() == '/') {
        directory = true;
        name.pop_back();
    }
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string_view part = std::string_view(name).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part catches doubled slashes, and a trailing slash left over after the first
        // one was removed.
        if (part.empty() || part == "." || part == "..") {
            return ArchiveProblem::BadName;
        }
        if (slash == std::string::npos) {
            return ArchiveProblem::None;
        }
        start = slash + 1;
    }
}

// Holds what the unpack pass needs to seek back to an entry and check its output: the position,
// the method, the compressed size and the CRC.
struct Listed {
    ArchiveEntry entry;
    std::uint64_t compressedSize = 0;
    unsigned long crc = 0;
    int method = 0;
    unz64_file_pos position{};
};

// entry names the entry under examination when a problem stops the listing, in printable form
// until its name decodes. It is cleared on success.
struct Listing {
    ArchiveProblem problem = ArchiveProblem::None;
    std::string entry;
    std::vector<Listed> items;
};

ArchiveProblem checkType(const unz_file_info64& info, ArchiveEntry& entry) {
    // The high 16 bits of the external attributes hold a Unix st_mode. A type of 0, as archives
    // from other hosts carry, counts as a plain entry.
    const unsigned unixMode = static_cast<unsigned>(info.external_fa >> 16) & 0xFFFF;
    const unsigned type = unixMode & S_IFMT;
    if (type == S_IFLNK) {
        return ArchiveProblem::Link;
    }
    if (type != 0 && type != S_IFREG && type != S_IFDIR) {
        return ArchiveProblem::SpecialFile;
    }
    if (type == S_IFDIR) {
        entry.directory = true;
    }
    // The upper byte of "version made by" names the host system. Unix permission bits are trusted
    // only from hosts 3 and 19.
    const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
    const bool unixHost = host == 3 || host == 19; // Unix, OS X
    // Whatever the archive says, nothing becomes set-user-ID or writable by others.
    if (unixHost && (unixMode & 0777) != 0) {
        // Example: 04755 becomes 0755, 0666 becomes 0644, and 0100 becomes 0700.
        entry.mode = (unixMode & 0755) | 0600;
    } else {
        entry.mode = 0644;
    }
    if (entry.directory) {
        // Directories always get owner read, write and search, so that their contents can be
        // placed.
        entry.mode |= 0700;
    }
    return ArchiveProblem::None;
}

Listing listArchive(unzFile zip, const ArchiveLimits& limits) {
    Listing out;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        out.problem = ArchiveProblem::NotAnArchive;
        return out;
    }
    // The count in the archive's header is checked first, and the loop below also counts the
    // entries it actually walks, in case the header understates them.
    if (global.number_entry > limits.maxEntries) {
        out.problem = ArchiveProblem::TooManyEntries;
        return out;
    }
    std::set<std::string> files;
    std::set<std::string> folders; // named, or implied by a deeper name
    std::uint64_t declared = 0;
    int step = unzGoToFirstFile(zip);
    while (step == UNZ_OK) {
        if (out.items.size() >= limits.maxEntries) {
            out.problem = ArchiveProblem::TooManyEntries;
            return out;
        }
        unz_file_info64 info{};
        // A ZIP name length is a 16-bit field, so 65536 bytes hold any name; the std::min below
        // bounds the view regardless.
        char rawName[65536];
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            out.problem = ArchiveProblem::NotAnArchive;
            return out;
        }
        const std::string_view raw(rawName, std::min<size_t>(info.size_filename, sizeof rawName));
        // Set before decoding, so that a name which fails to decode is still reported, in
        // printable form.
        out.entry = printable(raw);
        Listed item;
        std::optional<std::string> name = decodeName(raw, (info.flag & kUtf8NameFlag) != 0);
        // An embedded NUL would cut the name short when it is used as a path.
        if (!name || raw.find('\0') != std::string_view::npos) {
            out.problem = ArchiveProblem::BadName;
            return out;
        }
        out.entry = *name;
        item.entry.name = std::move(*name);
        // The name is checked before the type, so a bad name is reported as BadName even when the
        // entry is also a link.
        if ((out.problem = checkName(item.entry.name, item.entry.directory)) !=
                ArchiveProblem::None ||
            (out.problem = checkType(info, item.entry)) != ArchiveProblem::None) {
            return out;
        }
        if ((info.flag & kEncryptedFlag) != 0) {
            out.problem = ArchiveProblem::Encrypted;
            return out;
        }
        item.method = static_cast<int>(info.compression_method);
        if (!item.entry.directory && item.method != kStored && item.method != kDeflated) {
            out.problem = ArchiveProblem::UnsupportedMethod;
            return out;
        }
        // Directories count as zero bytes whatever their header declares.
        item.entry.size = item.entry.directory ? 0 : info.uncompressed_size;
        item.compressedSize = info.compressed_size;
        item.crc = info.crc;
        // The first test stops a huge single size before the sum could wrap around.
        if (item.entry.size > limits.maxBytes || declared + item.entry.size > limits.maxBytes) {
            out.problem = ArchiveProblem::TooLarge;
            return out;
        }
        declared += item.entry.size;
        const std::string& n = item.entry.name;
        // A file name may appear only once and never as a folder, whether named or implied; a
        // folder may repeat. Example: "a" then "a/b" fails because parent "a" is a file, and "a/b"
        // then "a" fails because "a" is already a folder.
        if (item.entry.directory) {
            if (files.count(n)) {
                out.problem = ArchiveProblem::Duplicate;
                return out;
            }
            folders.insert(n);
        } else if (!files.insert(n).second || folders.count(n)) {
            out.problem = ArchiveProblem::Duplicate;
            return out;
        }
        for (size_t slash = n.find('/'); slash != std::string::npos;
             slash = n.find('/', slash + 1)) {
            const std::string parent = n.substr(0, slash);
            if (files.count(parent)) {
                out.problem = ArchiveProblem::Duplicate;
                return out;
            }
            folders.insert(parent);
        }
        // The position lets UnpackUpdateArchive jump straight back to this entry.
        if (unzGetFilePos64(zip, &item.position) != UNZ_OK) {
            out.problem = ArchiveProblem::NotAnArchive;
            return out;
        }
        out.items.push_back(std::move(item));
        step = unzGoToNextFile(zip);
    }
    // Any step result other than end of list means the central directory could not be walked.
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        out.problem = ArchiveProblem::NotAnArchive;
        return out;
    }
    out.entry.clear();
    return out;
}

// Closes the descriptor on every return, including early failures.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Retries on EINTR and continues after short writes; any other zero or negative result fails.
bool writeAll(int fd, const unsigned char* data, size_t n) {
    while (n > 0) {
        const ssize_t wrote = ::write(fd, data, n);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        n -= static_cast<size_t>(wrote);
    }
    return true;
}

// Inflates the current entry into `fd`, counting the bytes that come out against the
// entry's declared size and the archive's limit: a lying header stops at its first extra byte.
class EntryInflater {
public:
    // `total` is shared by all the entries of one unpack, so the limit applies to the whole
    // archive.
    EntryInflater(const Listed& item, std::uint64_t& total, std::uint64_t maxBytes)
        : item_(item), total_(total), maxBytes_(maxBytes) {}

    ArchiveProblem run(unzFile zip, int fd) {
        int method = 0;
        int level = 0;
        // raw = 1 makes minizip return the compressed bytes, so this class inflates them itself;
        // the method must equal the one recorded in the listing.
        if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK || method != item_.method) {
            return ArchiveProblem::Damaged;
        }
        ArchiveProblem problem = inflateAll(zip, fd);
        unzCloseCurrentFile(zip);
        // Excess output is already stopped in emit, so here the only possible mismatch is output
        // shorter than the declared size.
        if (problem == ArchiveProblem::None && produced_ != item_.entry.size) {
            problem = ArchiveProblem::SizeMismatch;
        }
        if (problem == ArchiveProblem::None && crc_ != item_.crc) {
            problem = ArchiveProblem::Damaged;
        }
        return problem;
    }

private:
    // Counts are checked before the CRC and the write, so a chunk that crosses a limit is never
    // written. Example: with 10 bytes declared, a first chunk of 8 is written and a second chunk
    // of 8 gives SizeMismatch.
    ArchiveProblem emit(int fd, const unsigned char* data, size_t n) {
        produced_ += n;
        total_ += n;
        if (produced_ > item_.entry.size) {
            return ArchiveProblem::SizeMismatch;
        }
        if (total_ > maxBytes_) {
            return ArchiveProblem::TooLarge;
        }
        crc_ = crc32(crc_, data, static_cast<uInt>(n));
        return writeAll(fd, data, n) ? ArchiveProblem::None : ArchiveProblem::WriteFailed;
    }

    ArchiveProblem inflateAll(unzFile zip, int fd) {
        std::vector<unsigned char> in(kChunk);
        std::vector<unsigned char> out(kChunk);
        z_stream z{};
        const bool deflated = item_.method == kDeflated;
        // Negative window bits select raw deflate without a zlib header, which is how ZIP stores
        // it.
        if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return ArchiveProblem::WriteFailed;
        }
        // Calls inflateEnd on every return, but only if inflateInit2 succeeded.
        struct End {
            z_stream* z;
            bool active;
            ~End() {
                if (active) {
                    inflateEnd(z);
                }
            }
        } end{&z, deflated};
        // Stored entries have no compressed stream, so they count as already ended.
        bool streamEnded = !deflated;
        for (;;) {
            const int got = unzReadCurrentFile(zip, in.data(), static_cast<unsigned>(in.size()));
            if (got < 0) {
                return ArchiveProblem::Damaged;
            }
            if (got == 0) {
                break;
            }
            if (!deflated) {
                if (ArchiveProblem p = emit(fd, in.data(), static_cast<size_t>(got));
                    p != ArchiveProblem::None) {
                    return p;
                }
                continue;
            }
            // Compressed input arriving after Z_STREAM_END is treated as damage.
            if (streamEnded) {
                return ArchiveProblem::Damaged; // data after the end of the compressed stream
            }
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(got);
            while (z.avail_in > 0 && !streamEnded) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                const int r = inflate(&z, Z_NO_FLUSH);
                const size_t n = out.size() - z.avail_out;
                if (r == Z_STREAM_END) {
                    streamEnded = true;
                } else if (r != Z_OK && !(r == Z_BUF_ERROR && n > 0)) {
                    return ArchiveProblem::Damaged;
                }
                if (ArchiveProblem p = emit(fd, out.data(), n); p != ArchiveProblem::None) {
                    return p;
                }
            }
            // Leftover input in the same chunk after the stream end is also damage.
            if (streamEnded && z.avail_in > 0) {
                return ArchiveProblem::Damaged;
            }
        }
        // The last input may leave output waiting in the inflater.
        while (deflated && !streamEnded) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int r = inflate(&z, Z_NO_FLUSH);
            const size_t n = out.size() - z.avail_out;
            if (r == Z_STREAM_END) {
                streamEnded = true;
            } else if (r != Z_OK || n == 0) {
                return ArchiveProblem::Damaged; // the stream stops short of its end
            }
            if (ArchiveProblem p = emit(fd, out.data(), n); p != ArchiveProblem::None) {
                return p;
            }
        }
        return ArchiveProblem::None;
    }

    const Listed& item_;
    std::uint64_t& total_;
    std::uint64_t maxBytes_;
    std::uint64_t produced_ = 0;
    // crc32 with a null buffer gives the initial CRC value.
    uLong crc_ = crc32(0, nullptr, 0);
};

enum class Kind { Missing, Folder, File, Other };

// lstat does not follow links, so a link reports itself. Links count as File, so they are replaced
// rather than followed, and any error other than ENOENT yields Other, which blocks the path.
Kind kindOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    }
    if (S_ISDIR(st.st_mode)) {
        return Kind::Folder;
    }
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? Kind::File : Kind::Other;
}

// Every folder on the way must be a real folder (not a link that leads elsewhere) or missing;
// a file may replace a file (or a link, which is replaced itself), a folder only be a folder.
bool pathIsFree(const std::filesystem::path& destination, const ArchiveEntry& entry) {
    // Example: for "a/b/c", the checks are destination/a, then a/b, then a/b/c. A missing "a"
    // frees the path at once, while a link at "a" reads as File and blocks it.
    std::filesystem::path at = destination;
    size_t start = 0;
    for (;;) {
        const size_t slash = entry.name.find('/', start);
        at /= entry.name.substr(start, slash == std::string::npos ? slash : slash - start);
        const Kind kind = kindOf(at);
        if (slash == std::string::npos) {
            return kind == Kind::Missing || kind == (entry.directory ? Kind::Folder : Kind::File);
        }
        if (kind == Kind::Missing) {
            return true;
        }
        if (kind != Kind::Folder) {
            return false;
        }
        start = slash + 1;
    }
}

struct Placed {
    std::filesystem::path target;
    std::filesystem::path backup; // empty: nothing was there before
};

// Moves the staged files into place; on failure puts back what was there before.
class Commit {
public:
    explicit Commit(std::filesystem::path staging) : staging_(std::move(staging)) {}

    // Only folders created here are recorded, so rollBack removes just those.
    bool folder(const std::filesystem::path& path) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            return true;
        }
        if (::mkdir(path.c_str(), 0755) != 0) {
            return false;
        }
        folders_.push_back(path);
        return true;
    }

    bool file(const std::filesystem::path& staged, const std::filesystem::path& target) {
        Placed placed{target, {}};
        if (kindOf(target) != Kind::Missing) {
            // The old file moves into the staging folder under a name built from its index, which
            // keeps it distinct from the "new" files. On success it is deleted together with the
            // staging folder.
            placed.backup = staging_ / ("old" + std::to_string(placed_.size()));
            if (::rename(target.c_str(), placed.backup.c_str()) != 0) {
                return false;
            }
        }
        // A failed placement puts the old file back at once, so rollBack only has earlier entries
        // to undo.
        if (::rename(staged.c_str(), target.c_str()) != 0) {
            if (!placed.backup.empty()) {
                ::rename(placed.backup.c_str(), target.c_str());
            }
            return false;
        }
        placed_.push_back(std::move(placed));
        return true;
    }

    // Files are undone newest first, then folders from the last created; rmdir removes a folder
    // only if it is empty.
    void rollBack() {
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
            if (it->backup.empty()) {
                ::unlink(it->target.c_str());
            } else {
                ::rename(it->backup.c_str(), it->target.c_str());
            }
        }
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            ::rmdir(it->c_str());
        }
        placed_.clear();
        folders_.clear();
    }

private:
    std::filesystem::path staging_;
    std::vector<Placed> placed_;
    std::vector<std::filesystem::path> folders_;
};

// Deletes the staging folder and anything left inside it on every return, once a path has been
// set.
struct StagingFolder {
    std::filesystem::path path;
    ~StagingFolder() {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

} // namespace

std::string_view ArchiveProblemText(ArchiveProblem problem) {
    switch (problem) {
    case ArchiveProblem::None:
        return "no problem";
    case ArchiveProblem::NotAnArchive:
        return "not a ZIP archive";
    case ArchiveProblem::BadName:
        return "an entry name is not a plain relative path";
    case ArchiveProblem::Link:
        return "an entry is a symbolic link";
    case ArchiveProblem::SpecialFile:
        return "an entry is a device, pipe or socket";
    case ArchiveProblem::Encrypted:
        return "an entry is encrypted";
    case ArchiveProblem::UnsupportedMethod:
        return "an entry is compressed with an unsupported method";
    case ArchiveProblem::Duplicate:
        return "two entries name the same path";
    case ArchiveProblem::TooManyEntries:
        return "more than 10000 entries";
    case ArchiveProblem::TooLarge:
        return "more than 512 MiB unpacked";
    case ArchiveProblem::SizeMismatch:
        return "an entry does not inflate to its declared size";
    case ArchiveProblem::Damaged:
        return "an entry's data is damaged";
    case ArchiveProblem::MissingFile:
        return "the program file is not in the archive";
    case ArchiveProblem::BlockedPath:
        return "the destination has a link or a folder in the way";
    case ArchiveProblem::WriteFailed:
        return "the destination could not be written";
    }
    return "unknown problem";
}

// Fails the build when the limits change without the texts for TooManyEntries and TooLarge.
static_assert(kMaxArchiveEntries == 10000 && kMaxUnpackedBytes == 512ull << 20,
              "ArchiveProblemText names these limits");

// Lists the archive without writing anything. On a problem, entries holds the entries accepted
// before it.
ArchiveCheck CheckUpdateArchive(std::string_view archive, const ArchiveLimits& limits) {
    ArchiveCheck check;
    MemoryFile file{archive};
    ZipPtr zip = openArchive(file);
    if (!zip) {
        check.problem = ArchiveProblem::NotAnArchive;
        return check;
    }
    Listing listing = listArchive(zip.get(), limits);
    check.problem = listing.problem;
    check.entry = std::move(listing.entry);
    for (Listed& item : listing.items) {
        check.entries.push_back(std::move(item.entry));
    }
    return check;
}

UnpackResult UnpackUpdateArchive(std::string_view archive, const std::filesystem::path& destination,
                                 const UnpackOptions& options) {
    UnpackResult result;
    // Clears written, so a failed result never names any file as written.
    auto fail = [&result](ArchiveProblem problem, std::string entry = {}) {
        result.problem = problem;
        result.entry = std::move(entry);
        result.written.clear();
        return result;
    };
    MemoryFile file{archive};
    ZipPtr zip = openArchive(file);
    if (!zip) {
        return fail(ArchiveProblem::NotAnArchive);
    }
    Listing listing = listArchive(zip.get(), options.limits);
    if (listing.problem != ArchiveProblem::None) {
        return fail(listing.problem, listing.entry);
    }
    // The required name must belong to a file entry, not to a folder.
    if (!options.requiredFile.empty() &&
        std::none_of(listing.items.begin(), listing.items.end(), [&](const Listed& item) {
            return !item.entry.directory && item.entry.name == options.requiredFile;
        })) {
        return fail(ArchiveProblem::MissingFile, options.requiredFile);
    }
    // Every destination path is checked before anything is written, so a blocked entry stops the
    // unpack before staging begins.
    for (const Listed& item : listing.items) {
        if (!pathIsFree(destination, item.entry)) {
            return fail(ArchiveProblem::BlockedPath, item.entry.name);
        }
    }
    std::uint64_t declared = 0;
    for (const Listed& item : listing.items) {
        declared += item.entry.size;
    }

    // Stage every file inside the destination (same file system, so moving it in is a
    // rename), and only then touch what is there.
    StagingFolder staging;
    // mkdtemp fills in the XXXXXX. The folder sits inside the destination, so moving a file in
    // later is a rename on the same file system.
    std::string pattern = (destination / ".lanxi-unpack-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail(ArchiveProblem::WriteFailed);
    }
    staging.path = pattern;
    std::uint64_t total = 0;
    int lastPercent = -1;
    std::map<size_t, std::filesystem::path> staged;
    for (size_t i = 0; i < listing.items.size(); ++i) {
        const Listed& item = listing.items[i];
        if (item.entry.directory) {
            continue;
        }
        const std::filesystem::path path = staging.path / ("new" + std::to_string(i));
        // O_EXCL and O_NOFOLLOW require a fresh file rather than an existing name or link; 0600
        // holds until fchmod applies the entry's mode.
        Fd fd{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
        if (fd.fd < 0) {
            return fail(ArchiveProblem::WriteFailed, item.entry.name);
        }
        // Copied because unzGoToFilePos64 takes a non-const pointer.
        unz64_file_pos position = item.position;
        if (unzGoToFilePos64(zip.get(), &position) != UNZ_OK) {
            return fail(ArchiveProblem::Damaged, item.entry.name);
        }
        EntryInflater inflater(item, total, options.limits.maxBytes);
        if (ArchiveProblem p = inflater.run(zip.get(), fd.fd); p != ArchiveProblem::None) {
            return fail(p, item.entry.name);
        }
        // Written through before it replaces anything, so a crash cannot leave an empty
        // program behind a completed rename.
        if (::fchmod(fd.fd, item.entry.mode) != 0 || ::fsync(fd.fd) != 0) {
            return fail(ArchiveProblem::WriteFailed, item.entry.name);
        }
        staged[i] = path;
        // Inflation reports at most 99, and 100 comes only after the commit. Example: 30 of 120
        // declared bytes gives 24, and a declared total of 0 gives 99.
        const int percent = declared == 0 ? 99 : static_cast<int>(total * 99 / declared);
        if (options.progress && percent != lastPercent) {
            lastPercent = percent;
            options.progress(percent);
        }
    }

    // Second phase: nothing in the destination has changed until this point.
    Commit commit(staging.path);
    for (size_t i = 0; i < listing.items.size(); ++i) {
        const ArchiveEntry& entry = listing.items[i].entry;
        // Parents first: each prefix of the name, then the entry itself.
        bool ok = true;
        for (size_t slash = entry.name.find('/'); ok && slash != std::string::npos;
             slash = entry.name.find('/', slash + 1)) {
            ok = commit.folder(destination / entry.name.substr(0, slash));
        }
        const std::filesystem::path target = destination / entry.name;
        // staged holds a path for every file entry, because the first loop staged every one of
        // them.
        ok = ok && (entry.directory ? commit.folder(target) : commit.file(staged[i], target));
        if (!ok) {
            commit.rollBack();
            return fail(ArchiveProblem::WriteFailed, entry.name);
        }
        if (!entry.directory) {
            result.written.push_back(entry.name);
        }
    }
    if (options.progress) {
        options.progress(100);
    }
    return result;
}

} // namespace lanxi
