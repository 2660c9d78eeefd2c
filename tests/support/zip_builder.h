#pragma once
// Small ZIP archives for tests, written with minizip's zip.h so that everything but the
// deliberate flaw is well formed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanxi::test {

struct ZipEntry {
    std::string name; // bytes as stored
    std::string data;
    bool deflate = true;
    unsigned unixMode = 0; // non-zero: made on Unix, with these type and permission bits
    bool utf8Name = false; // sets the UTF-8 name flag
    // Stores the compressed bytes as they are with this declared size and checksum, so the
    // header can lie about what the data inflates to.
    std::optional<std::uint64_t> declaredSize = std::nullopt;
    std::optional<std::uint32_t> declaredCrc = std::nullopt;
};

// The archive's bytes.
std::string BuildZip(const std::vector<ZipEntry>& entries);

} // namespace lanxi::test
