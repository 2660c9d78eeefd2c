#include "text/gbk_text.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace lanxi::gbk {
namespace {

unsigned char byteAt(std::string_view t, size_t i) {
    return static_cast<unsigned char>(t[i]);
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}

// A lead byte followed by a digit at `i`: one half of a four-byte sequence, if it has the other.
bool isLeadAndDigit(std::string_view t, size_t i) {
    return i + 1 < t.size() && isLeadByte(byteAt(t, i)) && isDigit(byteAt(t, i + 1));
}

bool hasAsciiLetter(std::string_view s) {
    for (size_t i = 0; i < s.size(); i += characterWidth(s, i)) {
        if (foldAscii(s[i]) >= 'a' && foldAscii(s[i]) <= 'z') {
            return true;
        }
    }
    return false;
}

// t with convert applied to the one-byte characters from the character start `from` on.
template <typename Convert>
std::string mapSingleByteChars(std::string_view t, Convert convert, size_t from = 0) {
    std::string out(t);
    for (size_t i = from; i < t.size(); i += characterWidth(t, i)) {
        out[i] = convert(out[i]);
    }
    return out;
}

std::string foldSingleByteChars(std::string_view t, size_t from = 0) {
    // A lambda, not the function pointer, so the conversion is inlined into the loop.
    return mapSingleByteChars(
        t, [](char c) { return foldAscii(c); }, from);
}

// 0-based offset of the first exact match at a character start, scanning from the
// character start `start`; npos when there is none. s must not be empty.
size_t findExact(std::string_view t, std::string_view s, size_t start) {
    // Let the library find candidates fast, then keep only those at character starts.
    size_t boundary = start;
    size_t from = start;
    while (true) {
        size_t hit = t.find(s, from);
        if (hit == std::string_view::npos) {
            return hit;
        }
        while (boundary < hit) {
            boundary += characterWidth(t, boundary);
        }
        if (boundary == hit) {
            return hit;
        }
        from = boundary;
    }
}

// Searches t from the character start `start` onwards, exactly or ignoring ASCII case.
// Folding keeps every byte offset and every character's width, so offsets in the folded copy
// are offsets in t.
class Searcher {
public:
    Searcher(std::string_view t, std::string_view s, size_t start, bool ignoreCase) {
        if (ignoreCase && hasAsciiLetter(s)) {
            foldedText_ = foldSingleByteChars(t, start);
            foldedNeedle_ = foldSingleByteChars(s);
            text_ = foldedText_;
            needle_ = foldedNeedle_;
        } else {
            text_ = t;
            needle_ = s;
        }
    }
    // The views may point into this object's own strings.
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // The next match at or after the character start `from` (not before `start`), or npos.
    size_t next(size_t from) const { return findExact(text_, needle_, from); }

private:
    std::string foldedText_;
    std::string foldedNeedle_;
    std::string_view text_;
    std::string_view needle_;
};

// Where the search goes on after a match of s at `hit`: the first character start at or after
// its end. A find text that ends in a lone lead byte (a hand-edited rule value) may have that
// byte take the one after the match as its second byte, so the match ends inside a character.
size_t resumeAfter(std::string_view t, std::string_view s, size_t hit) {
    size_t at = hit;
    while (at < hit + s.size()) {
        at += characterWidth(t, at);
    }
    return at;
}

} // namespace

size_t characterWidth(std::string_view t, size_t i) {
    if (!isLeadByte(byteAt(t, i)) || i + 1 >= t.size()) {
        return 1;
    }
    const unsigned char next = byteAt(t, i + 1);
    if (next >= 0x40 && next <= 0xFE && next != 0x7F) {
        return 2;
    }
    // A lead and a digit are a pair only beside another such pair, as the first or the second
    // half of a four-byte sequence; the position alone decides, so every walk agrees.
    if (isDigit(next) && (isLeadAndDigit(t, i + 2) || (i >= 2 && isLeadAndDigit(t, i - 2)))) {
        return 2;
    }
    return 1;
}

bool isCharacterStart(std::string_view t, size_t offset) {
    if (offset == 0 || offset >= t.size()) {
        return true;
    }
    // A byte that is no lead byte ends a character (its own or a pair's), so the walk starts
    // after the nearest one and only crosses the lead bytes before the offset.
    size_t at = offset;
    while (at > 0 && isLeadByte(byteAt(t, at - 1))) {
        --at;
    }
    while (at < offset) {
        at += characterWidth(t, at);
    }
    return at == offset;
}

Pos length(std::string_view t) {
    return static_cast<Pos>(t.size());
}

Pos find(std::string_view t, std::string_view s, Pos from, bool ignoreCase) {
    if (from < 1) {
        from = 1;
    }
    if (from > length(t)) {
        return kNotFound;
    }
    if (s.empty()) {
        return 1;
    }
    const size_t start = static_cast<size_t>(from - 1);
    size_t hit = Searcher(t, s, start, ignoreCase).next(start);
    return hit == std::string_view::npos ? kNotFound : static_cast<Pos>(hit) + 1;
}

Pos findLast(std::string_view t, std::string_view s, bool ignoreCase) {
    if (s.empty()) {
        return t.empty() ? kNotFound : 1;
    }
    Pos last = kNotFound;
    const Searcher searcher(t, s, 0, ignoreCase);
    size_t start = 0;
    while (start < t.size()) {
        size_t hit = searcher.next(start);
        if (hit == std::string_view::npos) {
            break;
        }
        last = static_cast<Pos>(hit) + 1;
        start = hit + characterWidth(t, hit);
    }
    return last;
}

std::string mid(std::string_view t, Pos start, Pos n) {
    if (start < 1 || start > length(t) || n <= 0) {
        return {};
    }
    return std::string(t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n)));
}

std::string left(std::string_view t, Pos n) {
    if (n <= 0) {
        return {};
    }
    return std::string(t.substr(0, static_cast<size_t>(n)));
}

std::string right(std::string_view t, Pos n) {
    if (n <= 0) {
        return {};
    }
    if (n >= length(t)) {
        return std::string(t);
    }
    return std::string(t.substr(t.size() - static_cast<size_t>(n)));
}

std::string replaceAll(std::string_view t, std::string_view findText, std::string_view repl,
                       Pos from, Pos count, bool ignoreCase) {
    if (findText.empty() || count == 0) {
        return std::string(t);
    }
    size_t pos = from < 1 ? 0 : static_cast<size_t>(from - 1);
    if (pos >= t.size()) {
        return std::string(t);
    }
    std::string out;
    out.reserve(t.size());
    out.append(t.substr(0, pos));
    const Searcher searcher(t, findText, pos, ignoreCase);
    Pos done = 0;
    size_t searchFrom = pos;
    while ((count < 0 || done < count) && searchFrom < t.size()) {
        size_t hit = searcher.next(searchFrom);
        if (hit == std::string_view::npos) {
            break;
        }
        out.append(t.substr(pos, hit - pos));
        out.append(repl);
        pos = hit + findText.size();
        searchFrom = resumeAfter(t, findText, hit);
        ++done;
    }
    out.append(t.substr(pos));
    return out;
}

std::string removeAt(std::string_view t, Pos start, Pos n) {
    std::string out(t);
    if (start < 1 || start > length(t) || n <= 0) {
        return out;
    }
    out.erase(static_cast<size_t>(start - 1), static_cast<size_t>(n));
    return out;
}

std::vector<std::string> split(std::string_view t, std::string_view sep) {
    std::vector<std::string> pieces;
    if (t.empty()) {
        return pieces;
    }
    if (sep.empty()) {
        pieces.emplace_back(t);
        return pieces;
    }
    size_t pos = 0;
    size_t searchFrom = 0;
    while (pos < t.size()) {
        size_t hit = searchFrom < t.size() ? findExact(t, sep, searchFrom) : std::string_view::npos;
        if (hit == std::string_view::npos) {
            pieces.emplace_back(t.substr(pos));
            break;
        }
        pieces.emplace_back(t.substr(pos, hit - pos));
        pos = hit + sep.size();
        searchFrom = resumeAfter(t, sep, hit);
    }
    return pieces;
}

std::string upper(std::string_view t) {
    return mapSingleByteChars(
        t, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string lower(std::string_view t) {
    return foldSingleByteChars(t);
}

std::string toFullWidth(std::string_view t) {
    // Converted through a small buffer into reserved space: no pass that zero-fills twice
    // the text's size first, which costs more than the conversion on a large file.
    std::string out;
    out.reserve(t.size() * 2);
    char buf[8192];
    size_t w = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (w > sizeof buf - 2) {
            out.append(buf, w);
            w = 0;
        }
        unsigned char b = byteAt(t, i);
        if (isLeadByte(b)) {
            // A pair is copied. After a damaged lead byte the next byte is copied as it is, too:
            // made full-width it would become that lead's second byte and shift every
            // character after it.
            buf[w++] = t[i];
            if (i + 1 < t.size()) {
                buf[w++] = t[++i];
            }
        } else if (b >= 0x21 && b <= 0x7D) {
            buf[w++] = static_cast<char>(0xA3);
            buf[w++] = static_cast<char>(b + 0x80);
        } else if (b == ' ') {
            buf[w++] = static_cast<char>(0xA1);
            buf[w++] = static_cast<char>(0xA1);
        } else if (b == '~') {
            buf[w++] = static_cast<char>(0xA1);
            buf[w++] = static_cast<char>(0xAB);
        } else {
            buf[w++] = t[i];
        }
    }
    out.append(buf, w);
    return out;
}

double number(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) {
        ++i;
    }
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    size_t begin = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
        }
    }
    double value = 0;
    auto [ptr, ec] =
        std::from_chars(t.data() + begin, t.data() + i, value, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as the largest double of its sign (integer() then clamps it as any
        // large number); a fraction too small to represent reads as 0.
        const std::string_view whole = t.substr(begin, i - begin);
        const bool tooLarge =
            whole.substr(0, whole.find('.')).find_first_not_of('0') != std::string_view::npos;
        value = tooLarge ? std::numeric_limits<double>::max() : 0;
    } else if (ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

long long integer(std::string_view t) {
    double v = number(t);
    constexpr double kLimit = 9.2e18;
    if (v > kLimit) {
        return static_cast<long long>(kLimit);
    }
    if (v < -kLimit) {
        return static_cast<long long>(-kLimit);
    }
    return static_cast<long long>(v);
}

std::string_view untilNul(std::string_view bytes) {
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    return nul ? bytes.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()))
               : bytes;
}

} // namespace lanxi::gbk

namespace lanxi {

std::string ReplaceEach(std::string_view text, std::string_view list,
                        std::string_view replacement) {
    std::string result(text);
    for (const std::string& piece : gbk::split(list, "|")) {
        result = gbk::replaceAll(result, piece, replacement, 1, -1, true);
    }
    return result;
}

} // namespace lanxi
