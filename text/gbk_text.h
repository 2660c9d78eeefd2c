#pragma once
// Byte-oriented text primitives. A text is a std::string of GB18030 bytes (GBK being its
// two-byte part); lengths and positions count bytes, positions are 1-based and a failed search
// gives -1. Characters are walked as one or two bytes (characterWidth), and searches only match
// at character starts, so a marker is never found inside a Chinese character. A four-byte
// character (lead, digit, lead, digit) walks as two two-byte characters: no marker ends on a
// digit second byte, so nothing here needs to know it is one character. Case folding is ASCII
// only.
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::gbk {

using Pos = long long;
constexpr Pos kNotFound = -1;

// A byte that may begin a two-byte character (0x80 and 0xFF never do).
inline bool isLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Bytes (1 or 2) of the character that starts at byte `i` of t. A lead byte takes the next
// byte only when that byte can follow it: 0x40..0xFE except 0x7F, or a digit of a four-byte
// sequence. A damaged lead byte before "<" is a character of its own and leaves the "<" be.
size_t characterWidth(std::string_view t, size_t i);

// Whether byte offset `offset` (0-based) starts a character of `t`.
bool isCharacterStart(std::string_view t, size_t offset);

// The first character start at or after byte offset `offset`, given a character start `known`
// at or before it (the text's size past its end). Only the lead bytes between the two are
// looked at, so a scan that carries `known` forward stays linear.
size_t characterStartFrom(std::string_view t, size_t known, size_t offset);

Pos length(std::string_view t);
// Empty s: 1 when the searched region is not empty, else -1.
Pos find(std::string_view t, std::string_view s, Pos from = 1, bool ignoreCase = false);
Pos findLast(std::string_view t, std::string_view s, bool ignoreCase = false);
std::string mid(std::string_view t, Pos start, Pos n);
std::string left(std::string_view t, Pos n);
std::string right(std::string_view t, Pos n);
// count < 0 replaces every occurrence; an empty find text replaces nothing.
std::string replaceAll(std::string_view t, std::string_view findText, std::string_view repl,
                       Pos from = 1, Pos count = -1, bool ignoreCase = false);
// replaceAll into `out`. False, with `out` untouched, when nothing is replaced, so a chain of
// replacements copies the text only for the find texts that occur. `out` must not hold t.
bool replaceAllInto(std::string& out, std::string_view t, std::string_view findText,
                    std::string_view repl, Pos from = 1, Pos count = -1, bool ignoreCase = false);
std::string removeAt(std::string_view t, Pos start, Pos n);
// Empty pieces at the start or in the middle are kept; the piece after a final
// separator is not produced; an empty text gives no pieces.
std::vector<std::string> split(std::string_view t, std::string_view sep);
inline bool equal(std::string_view a, std::string_view b) {
    return a == b;
}
std::string upper(std::string_view t);
std::string lower(std::string_view t);
std::string toFullWidth(std::string_view t);
// Leading decimal number (blanks, optional sign, digits, fraction); 0 when there is none.
double number(std::string_view t);
// number() truncated toward zero, the form every integer setting is read in.
long long integer(std::string_view t);
// A page or file becomes text at its first NUL byte.
std::string_view untilNul(std::string_view bytes);

} // namespace lanxi::gbk

namespace lanxi {

// Replaces each "|"-separated find text of `list` (ignoring ASCII case) by `replacement`.
std::string ReplaceEach(std::string_view text, std::string_view list, std::string_view replacement);

} // namespace lanxi
