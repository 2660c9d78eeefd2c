#pragma once
// Local .txt novels: the whole file as the program's text (GB18030), converted to full-width
// characters, shown in pages of 20000 bytes. Positions are byte offsets into the converted
// text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi {

inline constexpr long long kLocalPageSize = 20000;

// A file's bytes as the program's text: after a UTF-8 or UTF-16 byte-order mark (dropped), or
// when the bytes are valid UTF-8 and not plain ASCII, converted from that encoding; anything
// else is taken as GBK, byte for byte.
std::string LocalFileText(std::string_view bytes);
// LocalFileText of the file, up to the first NUL, converted with toFullWidth; nothing when
// unreadable.
std::optional<std::string> ReadLocalText(const std::filesystem::path& path);
// The same, empty when unreadable.
std::string LoadLocalText(const std::filesystem::path& path);

enum class PageDirection { First = 0, Next = 1, Previous = 2 };

struct LocalPage {
    std::string text;       // the page, never starting or ending inside a character
    long long position = 0; // byte offset just after the page (kept in the 读取 tag)
    long long page = 0;     // 1-based page number: position / 20000
    long long pageCount = 0;
};

// The open file, as the window pages through it.
struct LocalTextState {
    std::string text; // the file after full-width conversion
    long long page = 0;
    long long pageCount = 0;
};

// The page to show. `savedPosition` is the settings value "<length>|<position>", used only
// when its length equals the text's; `currentPosition` (the 读取 tag) is used when
// fromCurrent is set.
LocalPage ComputeLocalPage(std::string_view text, PageDirection direction, bool fromCurrent,
                           std::string_view savedPosition, std::string_view currentPosition);

} // namespace lanxi
