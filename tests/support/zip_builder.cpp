/*
 * Builds a ZIP archive for tests by writing it with minizip into a temporary file, then reading
 * the file back into a string and removing it. Each entry is opened with its Unix mode, UTF-8 name
 * flag and method. An entry with a declared size is written raw: its data is deflated here and it
 * is closed with the declared size and checksum, not with ones worked out from the data. Any
 * mkstemp or minizip failure throws through check.
 */
#include "support/zip_builder.h"

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

namespace lanxi::test {

namespace {

std::string rawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream with no zlib header, which is the form
    // stored inside a ZIP entry.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves room for all of the output, so one deflate call with Z_FINISH completes
    // the stream.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

} // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries) {
    char path[] = "/tmp/lanxi-zip-XXXXXX";
    const int fd = mkstemp(path);
    check(fd >= 0, "mkstemp");
    // Only the unique name is needed, because zipOpen64 opens the path by name.
    close(fd);
    zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE);
    check(zip != nullptr, "zipOpen64");
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        // Unix type and permission bits go in the high 16 bits of the external attributes. A
        // made-by value of 3 in the high byte marks the host as Unix, with version 20 in the low
        // byte.
        info.external_fa = static_cast<uLong>(e.unixMode) << 16;
        const uLong madeBy = e.unixMode ? (3u << 8 | 20u) : 20u;
        const bool raw = e.declaredSize.has_value();
        const int method = e.deflate ? Z_DEFLATED : 0;
        check(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      method, Z_BEST_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, madeBy,
                                      e.utf8Name ? 0x800u : 0u, 0) == ZIP_OK,
              "zipOpenNewFileInZip4_64");
        // Raw mode writes the bytes unchanged, so a deflated raw entry has to be compressed here,
        // while a stored raw entry is written as given.
        const std::string bytes = raw && e.deflate ? rawDeflate(e.data) : e.data;
        check(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK,
              "zipWriteInFileInZip");
        if (raw) {
            // Without a declared checksum, the real CRC-32 of the uncompressed data is used, so
            // only the size disagrees with the data.
            const uLong crc = e.declaredCrc
                                  ? *e.declaredCrc
                                  : crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                          static_cast<uInt>(e.data.size()));
            check(zipCloseFileInZipRaw64(zip, *e.declaredSize, crc) == ZIP_OK, "close raw");
        } else {
            check(zipCloseFileInZip(zip) == ZIP_OK, "zipCloseFileInZip");
        }
    }
    check(zipClose(zip, nullptr) == ZIP_OK, "zipClose");
    std::ifstream in(path, std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return out;
}

} // namespace lanxi::test
