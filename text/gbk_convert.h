#pragma once
// Conversion between the program's text and UTF-8 (sources, Qt, JSON, file names). The
// program's text is GB18030, whose two-byte part is GBK: the names say GBK because that is
// what nearly every text holds, and a GBK text means the same read as GB18030. Conversion
// happens only where text leaves or enters the core.
#include <optional>
#include <string>
#include <string_view>

namespace lanxi {

// Every Unicode character has a GB18030 form; invalid UTF-8 bytes become "?".
std::string Utf8ToGbk(std::string_view utf8);
// Bytes that are not valid GB18030 become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// nullopt when any byte sequence has no UTF-8 form (where GbkToUtf8 would put U+FFFD), for
// texts that must be kept exactly.
std::optional<std::string> GbkToUtf8Exact(std::string_view gbk);

// Any character set iconv knows by `charset` ("UTF-8", "Big5", "GB18030", ...) to the
// program's text. Bytes that do not convert become U+FFFD; an unknown charset gives nullopt.
std::optional<std::string> CharsetToGb18030(std::string_view bytes, std::string_view charset);
// The program's text to `charset`; nullopt when the charset is unknown or a character has
// no form in it.
std::optional<std::string> Gb18030ToCharset(std::string_view text, std::string_view charset);
// Whether iconv can convert from and to `charset`.
bool CharsetKnown(std::string_view charset);
// Well-formed UTF-8: no overlong forms, surrogates or code points beyond U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

namespace literals {
// "读取"_gbk: a UTF-8 source literal as the program's text.
inline std::string operator""_gbk(const char* s, size_t n) {
    return Utf8ToGbk({s, n});
}
} // namespace literals

} // namespace lanxi
