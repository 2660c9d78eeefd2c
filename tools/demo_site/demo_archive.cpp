/*
 * Builds the demo update: a shell script that records its version beside itself, packed with a GBK
 * notes file into an uncompressed ZIP that is written byte by byte. StoredZip writes each local
 * header and its data to the output. At the same time it collects the matching central-directory
 * entries in a second buffer, then appends that directory and the end record.
 */
#include "tools/demo_site/demo_archive.h"

#include "platform/program_version.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace lanxi {
namespace embedded {
extern const std::string_view kDemoUpdatePrivateKey;
extern const std::string_view kDemoUpdatePublicKey;
} // namespace embedded

namespace demo {

namespace {

struct StoredFile {
    std::string name;
    std::string data;
    unsigned mode; // Unix permission bits
};

// Little-endian, as ZIP headers require: 0x1234 appends the byte 0x34, then 0x12.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A plain stored ZIP archive with Unix permissions and a fixed date, so the bytes (and so the
// signature) never change.
std::string StoredZip(const std::vector<StoredFile>& files) {
    // DOS date as ZIP stores it: years since 1980 from bit 9 up, the month from bit 5 and the day
    // in the low bits. The time field stays 0.
    constexpr unsigned kDate = (2024 - 1980) << 9 | 1 << 5 | 1;
    // The high byte 3 marks a Unix host, so unzip tools apply the mode kept in the external
    // attributes. The low byte 20 means version 2.0.
    constexpr unsigned kMadeOnUnix = 3 << 8 | 20;
    std::string out;
    std::string central;
    for (const StoredFile& f : files) {
        // Nothing is compressed, so the CRC and both sizes are taken from the raw data.
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(f.data.data()), static_cast<uInt>(f.data.size())));
        // Where this entry's local header begins; its central-directory entry points back here.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = static_cast<std::uint32_t>(f.data.size());
        out += "PK\x03\x04";
        put16(out, 10); // version needed
        put16(out, 0);  // flags
        put16(out, 0);  // stored
        put16(out, 0);  // time
        put16(out, kDate);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<unsigned>(f.name.size()));
        put16(out, 0);
        out += f.name;
        out += f.data;

        central += "PK\x01\x02";
        put16(central, kMadeOnUnix);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, kDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<unsigned>(f.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        // The regular-file type bits plus the mode, moved to the upper half: 0755 becomes 0100755
        // << 16.
        put32(central, (0100000u | f.mode) << 16);
        put32(central, offset);
        central += f.name;
    }
    // With no files, the archive is only the end record, with zero counts and a directory offset
    // of 0.
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(files.size()));
    put16(out, static_cast<unsigned>(files.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

} // namespace

std::string_view DemoUpdatePrivateKey() {
    return embedded::kDemoUpdatePrivateKey;
}

std::string_view DemoUpdatePublicKey() {
    return embedded::kDemoUpdatePublicKey;
}

// For example, "2.41'; rm" becomes "2.41___rm".
std::string DemoUpdateProgram(std::string_view version) {
    // The version goes into the script: only characters that cannot end the quotes.
    std::string safe;
    for (char c : version) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        safe += plain ? c : '_';
    }
    // The script first moves to its own directory, so the marker is written beside the program
    // whatever directory it was started from.
    std::string script = "#!/bin/sh\n"
                         "# The demo update's stand-in for the reader: it shows that the update\n"
                         "# replaced the program and started it. Build the project again to get\n"
                         "# the reader back.\n"
                         "cd \"$(dirname \"$0\")\" || exit 1\n"
                         "echo '";
    script += safe;
    script += "' > ";
    script += kDemoStartedMarker;
    script += "\n";
    return script;
}

// The script is stored executable (0755). The notes file holds GBK text that ends in CR LF, and
// its version is not filtered.
std::string DemoUpdateArchive(std::string_view version) {
    return StoredZip({
        {std::string(kDemoProgramName), DemoUpdateProgram(version), 0755},
        {"demo_update_notes.txt",
         Utf8ToGbk("岚溪小说阅读器 演示更新 ") + std::string(version) + "\r\n", 0644},
    });
}

bool AnnouncesNewerVersion(std::string_view announcedVersion) {
    // The difference must exceed 1e-7, so an equal version, or one that differs only by
    // floating-point rounding, is not newer. A lower version gives a negative difference.
    return gbk::number(announcedVersion) - gbk::number(kProgramVersion) > 1e-7;
}

} // namespace demo
} // namespace lanxi
