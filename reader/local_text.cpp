#include "reader/local_text.h"

#include "platform/file_io.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <cstdint>
#include <cstring>

namespace lanxi {
namespace {

bool isAscii(std::string_view bytes) {
    // Eight bytes at a time: a Latin file is read to its end here.
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) {
            return false;
        }
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isLeadAndDigit(std::string_view t, size_t i) {
    return i + 1 < t.size() && gbk::isLeadByte(static_cast<unsigned char>(t[i])) &&
           t[i + 1] >= '0' && t[i + 1] <= '9';
}

// Whether the character start `offset` is the second half of a four-byte character: the
// primitives walk one as two pairs of a lead and a digit, and in a run of such pairs every
// other one begins a character.
bool splitsFourByteCharacter(std::string_view text, size_t offset) {
    if (!isLeadAndDigit(text, offset)) {
        return false;
    }
    size_t before = 0;
    for (size_t at = offset;
         at >= 2 && isLeadAndDigit(text, at - 2) && !gbk::isCharacterStart(text, at - 1); at -= 2) {
        ++before;
    }
    return before % 2 == 1;
}

// A page edge inside a character moves to that character's end, so the character shows
// whole on the page where it starts.
size_t mendPageEdge(std::string_view text, size_t offset) {
    if (!gbk::isCharacterStart(text, offset)) {
        ++offset;
    }
    if (splitsFourByteCharacter(text, offset)) {
        offset += 2;
    }
    return offset;
}

// The encoding the bytes are converted from, and the length of the byte-order mark to drop;
// no encoding when they are taken as GBK.
const char* localCharset(std::string_view bytes, size_t& mark) {
    const auto startsWith = [&](std::string_view m) { return bytes.substr(0, m.size()) == m; };
    mark = 0;
    if (startsWith("\xEF\xBB\xBF")) {
        mark = 3;
        return "UTF-8";
    }
    if (startsWith("\xFF\xFE")) {
        mark = 2;
        return "UTF-16LE";
    }
    if (startsWith("\xFE\xFF")) {
        mark = 2;
        return "UTF-16BE";
    }
    if (!isAscii(bytes) && IsValidUtf8(bytes)) {
        return "UTF-8";
    }
    return nullptr;
}

} // namespace

std::string LocalFileText(std::string_view bytes) {
    size_t mark = 0;
    const char* charset = localCharset(bytes, mark);
    if (!charset) {
        return std::string(bytes);
    }
    return CharsetToGb18030(bytes.substr(mark), charset).value_or(std::string());
}

std::optional<std::string> ReadLocalText(const std::filesystem::path& path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    size_t mark = 0;
    if (!localCharset(*bytes, mark)) {
        // GBK is taken byte for byte: no copy of a file that may be hundreds of megabytes.
        return gbk::toFullWidth(gbk::untilNul(*bytes));
    }
    return gbk::toFullWidth(gbk::untilNul(LocalFileText(*bytes)));
}

std::string LoadLocalText(const std::filesystem::path& path) {
    return ReadLocalText(path).value_or(std::string());
}

LocalPage ComputeLocalPage(std::string_view text, PageDirection direction, bool fromCurrent,
                           std::string_view savedPosition, std::string_view currentPosition) {
    const long long length = gbk::length(text);
    long long pos = 0;
    std::vector<std::string> saved = gbk::split(savedPosition, "|");
    if (saved.size() >= 2 && gbk::integer(saved[0]) == length) {
        pos = gbk::integer(saved[1]) - kLocalPageSize;
    }
    if (fromCurrent) {
        pos = gbk::integer(currentPosition);
    }
    if (direction == PageDirection::Previous) {
        pos -= 2 * kLocalPageSize;
    }

    LocalPage page;
    if (pos >= 0 && pos < length) {
        // A character cut by a page edge is shown whole on the page where it starts.
        const size_t begin = mendPageEdge(text, static_cast<size_t>(pos));
        const size_t end =
            mendPageEdge(text, static_cast<size_t>(std::min(pos + kLocalPageSize, length)));
        if (begin < end) {
            page.text = std::string(text.substr(begin, end - begin));
        }
    }
    pos += kLocalPageSize;
    page.position = pos;
    page.page = pos / kLocalPageSize;
    page.pageCount = (length + kLocalPageSize - 1) / kLocalPageSize;
    return page;
}

} // namespace lanxi
