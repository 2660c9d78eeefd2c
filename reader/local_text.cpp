#include "reader/local_text.h"

#include "platform/file_io.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {
namespace {

bool isAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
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

} // namespace

std::string LocalFileText(std::string_view bytes) {
    const auto startsWith = [&](std::string_view mark) {
        return bytes.substr(0, mark.size()) == mark;
    };
    const char* charset = nullptr;
    size_t mark = 0;
    if (startsWith("\xEF\xBB\xBF")) {
        charset = "UTF-8";
        mark = 3;
    } else if (startsWith("\xFF\xFE")) {
        charset = "UTF-16LE";
        mark = 2;
    } else if (startsWith("\xFE\xFF")) {
        charset = "UTF-16BE";
        mark = 2;
    } else if (!isAscii(bytes) && IsValidUtf8(bytes)) {
        charset = "UTF-8";
    }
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
