#include "text/gbk_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bytes of a find text with what a match at a character start must hold at each offset:
// (byte | mask[k]) == folded[k]. The mask is 0x20 on one-byte letters when case is ignored
// (only 'A' and 'a' give 'a' under | 0x20), else 0, so one comparison serves both searches.
class Needle {
public:
    Needle(std::string_view s, bool ignoreCase) : raw_(s) {
        if (!ignoreCase) {
            return;
        }
        // Letters fold only where they start a character of the find text. In the text a
        // match starts a character and its bytes agree with the find text on which are lead
        // bytes, so the same letters start characters there.
        for (size_t i = 0; i < s.size(); i += characterWidth(s, i)) {
            const char lowered = foldAscii(s[i]);
            if (lowered >= 'a' && lowered <= 'z') {
                if (!caseless_) {
                    folded_.assign(s);
                    mask_.assign(s.size(), 0);
                    caseless_ = true;
                }
                folded_[i] = lowered;
                mask_[i] = 0x20;
            }
        }
    }

    size_t size() const { return raw_.size(); }
    bool caseless() const { return caseless_; }
    unsigned char folded(size_t k) const {
        return static_cast<unsigned char>(caseless_ ? folded_[k] : raw_[k]);
    }
    unsigned char mask(size_t k) const {
        return caseless_ ? static_cast<unsigned char>(mask_[k]) : 0;
    }
    bool matchesAt(const char* p) const {
        if (!caseless_) {
            return std::memcmp(p, raw_.data(), raw_.size()) == 0;
        }
        for (size_t k = 0; k < raw_.size(); ++k) {
            if ((p[k] | mask_[k]) != folded_[k]) {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view raw_;
    std::string folded_;
    std::string mask_;
    bool caseless_ = false;
};

// The first offset at or after `from` where the needle's bytes occur, character start or
// not; npos when there is none. Sixteen offsets at a time are filtered on the needle's first
// and last byte, which leaves few candidates for the full comparison even in markup where
// the first byte alone ("<", "&") is everywhere.
size_t findBytes(std::string_view t, const Needle& s, size_t from) {
    const size_t m = s.size();
    if (m > t.size() || from > t.size() - m) {
        return std::string_view::npos;
    }
    const char* text = t.data();
    const size_t lastStart = t.size() - m;
    if (m == 1 && !s.caseless()) {
        const void* hit = std::memchr(text + from, s.folded(0), t.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text)
                   : std::string_view::npos;
    }
    const unsigned char firstMask = s.mask(0);
    const unsigned char first = s.folded(0);
    const unsigned char lastMask = s.mask(m - 1);
    const unsigned char last = s.folded(m - 1);
    size_t i = from;
#if defined(__SSE2__)
    const __m128i vFirstMask = _mm_set1_epi8(static_cast<char>(firstMask));
    const __m128i vFirst = _mm_set1_epi8(static_cast<char>(first));
    const __m128i vLastMask = _mm_set1_epi8(static_cast<char>(lastMask));
    const __m128i vLast = _mm_set1_epi8(static_cast<char>(last));
    for (; i + 16 <= lastStart + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, vFirstMask), vFirst),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, vLastMask), vLast));
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hits)); bits != 0;
             bits &= bits - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
            if (s.matchesAt(text + at)) {
                return at;
            }
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + m - 1]);
        if ((a | firstMask) == first && (b | lastMask) == last && s.matchesAt(text + i)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Searches t from the character start `start` onwards, exactly or ignoring ASCII case, for
// positions that never decrease. The last character start it knows is carried forward, so
// checking all candidates of a text walks each byte at most twice.
class Searcher {
public:
    Searcher(std::string_view t, std::string_view s, size_t start, bool ignoreCase)
        : text_(t), needle_(s, ignoreCase), known_(start) {}

    // The next match at or after the character start `from` (not before `start`), or npos.
    size_t next(size_t from) {
        known_ = std::max(known_, from);
        for (size_t at = from;;) {
            const size_t hit = findBytes(text_, needle_, at);
            if (hit == std::string_view::npos) {
                return hit;
            }
            known_ = characterStartFrom(text_, known_, hit);
            if (known_ == hit) {
                return hit;
            }
            at = known_;
        }
    }

private:
    std::string_view text_;
    Needle needle_;
    size_t known_;
};

// Where the search goes on after a match of s at `hit`: the first character start at or after
// its end. A find text that ends in a lone lead byte (a hand-edited rule value) may have that
// byte take the one after the match as its second byte, so the match ends inside a character.
size_t resumeAfter(std::string_view t, std::string_view s, size_t hit) {
    return characterStartFrom(t, hit, hit + s.size());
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

size_t characterStartFrom(std::string_view t, size_t known, size_t offset) {
    if (offset <= known) {
        return known;
    }
    if (offset >= t.size()) {
        return t.size();
    }
    if (!isLeadByte(byteAt(t, offset - 1))) {
        return offset;
    }
    // Back over the lead bytes before the offset to a known start. Each lead byte takes the
    // lead byte after it, so the run pairs up from there and its length's parity decides.
    size_t at = offset - 1;
    while (at > known && isLeadByte(byteAt(t, at - 1))) {
        --at;
    }
    if ((offset - at) % 2 == 0) {
        return offset;
    }
    return offset - 1 + characterWidth(t, offset - 1);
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
    Searcher searcher(t, s, 0, ignoreCase);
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

bool replaceAllInto(std::string& out, std::string_view t, std::string_view findText,
                    std::string_view repl, Pos from, Pos count, bool ignoreCase) {
    if (findText.empty() || count == 0) {
        return false;
    }
    size_t pos = from < 1 ? 0 : static_cast<size_t>(from - 1);
    if (pos >= t.size()) {
        return false;
    }
    Searcher searcher(t, findText, pos, ignoreCase);
    size_t hit = searcher.next(pos);
    if (hit == std::string_view::npos) {
        return false;
    }
    out.clear();
    out.reserve(t.size());
    out.append(t.substr(0, pos));
    Pos done = 0;
    while (true) {
        out.append(t.substr(pos, hit - pos));
        out.append(repl);
        pos = hit + findText.size();
        const size_t searchFrom = resumeAfter(t, findText, hit);
        ++done;
        if ((count >= 0 && done >= count) || searchFrom >= t.size()) {
            break;
        }
        hit = searcher.next(searchFrom);
        if (hit == std::string_view::npos) {
            break;
        }
    }
    out.append(t.substr(pos));
    return true;
}

std::string replaceAll(std::string_view t, std::string_view findText, std::string_view repl,
                       Pos from, Pos count, bool ignoreCase) {
    std::string out;
    if (!replaceAllInto(out, t, findText, repl, from, count, ignoreCase)) {
        return std::string(t);
    }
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
    Searcher searcher(t, sep, 0, false);
    size_t pos = 0;
    size_t searchFrom = 0;
    while (pos < t.size()) {
        size_t hit = searchFrom < t.size() ? searcher.next(searchFrom) : std::string_view::npos;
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
    return mapSingleByteChars(t, [](char c) { return foldAscii(c); });
}

namespace {

// The full-width form of each byte that is no lead byte, and its length: printable ASCII
// becomes two bytes, anything else stays one.
struct WideByte {
    char bytes[2];
    unsigned char size;
};

constexpr std::array<WideByte, 256> makeWideBytes() {
    std::array<WideByte, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        if (b >= 0x21 && b <= 0x7D) {
            table[b] = {{static_cast<char>(0xA3), static_cast<char>(b + 0x80)}, 2};
        } else if (b == ' ') {
            table[b] = {{static_cast<char>(0xA1), static_cast<char>(0xA1)}, 2};
        } else if (b == '~') {
            table[b] = {{static_cast<char>(0xA1), static_cast<char>(0xAB)}, 2};
        } else {
            table[b] = {{static_cast<char>(b), 0}, 1};
        }
    }
    return table;
}

constexpr std::array<WideByte, 256> kWideBytes = makeWideBytes();

#if defined(__SSE2__)
// Bytes of v in [low, low + span] as a bit mask.
unsigned bytesInRange(__m128i v, unsigned char low, unsigned char span) {
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low)));
    const __m128i inside =
        _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(span))), shifted);
    return static_cast<unsigned>(_mm_movemask_epi8(inside));
}

// Sixteen printable ASCII bytes made full-width: 32 bytes at out.
void widenPrintable(__m128i v, char* out) {
    const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    const __m128i tilde = _mm_cmpeq_epi8(v, _mm_set1_epi8('~'));
    const __m128i punct = _mm_or_si128(blank, tilde);
    // A3 xx for the rest, A1 A1 for a blank and A1 AB for a tilde.
    const __m128i high = _mm_xor_si128(_mm_set1_epi8(static_cast<char>(0xA3)),
                                       _mm_and_si128(punct, _mm_set1_epi8(0x02)));
    __m128i low = _mm_andnot_si128(punct, _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))));
    low = _mm_or_si128(low, _mm_and_si128(blank, _mm_set1_epi8(static_cast<char>(0xA1))));
    low = _mm_or_si128(low, _mm_and_si128(tilde, _mm_set1_epi8(static_cast<char>(0xAB))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
}
#endif

} // namespace

std::string toFullWidth(std::string_view t) {
    // Converted through a small buffer into reserved space: no pass that zero-fills twice
    // the text's size first, which costs more than the conversion on a large file.
    std::string out;
    out.reserve(t.size() * 2);
    char buf[8192];
    size_t w = 0;
    const char* text = t.data();
    const size_t n = t.size();
    size_t i = 0;
    while (i < n) {
        if (w > sizeof buf - 64) {
            out.append(buf, w);
            w = 0;
        }
#if defined(__SSE2__)
        // Sixteen bytes at a time, the step fixed so that the loads need not wait for the
        // conversion: within the block, runs of printable ASCII are widened and runs of
        // everything else (pairs, line breaks) copied, each run loaded again from the text
        // (reading what was just stored would stall). The scalar step takes the last 32 bytes.
        if (i + 32 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const unsigned printable = bytesInRange(v, 0x20, 0x5E);
            if (printable == 0xFFFF) {
                widenPrintable(v, buf + w);
                i += 16;
                w += 32;
                continue;
            }
            const unsigned lead = bytesInRange(v, 0x81, 0x7D);
            size_t at = 0;
            while (at < 16) {
                const unsigned ahead = printable >> at;
                if (ahead & 1) {
                    const auto run = static_cast<size_t>(__builtin_ctz(~ahead));
                    widenPrintable(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + at)),
                                   buf + w);
                    w += 2 * run;
                    at += run;
                    continue;
                }
                // Up to the next printable byte everything is copied. The bytes after the last
                // one that is no lead byte are lead bytes that pair up from there; an odd one
                // out at the end takes the byte after the run as its second byte, as it is.
                const auto run = static_cast<size_t>(__builtin_ctz(ahead | (1u << (16 - at))));
                const unsigned notLead = ~lead & (((1u << run) - 1) << at);
                const size_t leads =
                    notLead == 0 ? run
                                 : at + run - 1 - static_cast<size_t>(31 - __builtin_clz(notLead));
                const size_t take = run + (leads % 2);
                std::memcpy(buf + w, text + i + at, 17);
                w += take;
                at += take;
            }
            i += at;
            continue;
        }
#endif
        const auto b = static_cast<unsigned char>(text[i]);
        if (isLeadByte(b)) {
            // A pair is copied. After a damaged lead byte the next byte is copied as it is, too:
            // made full-width it would become that lead's second byte and shift every
            // character after it.
            buf[w++] = text[i++];
            if (i < n) {
                buf[w++] = text[i++];
            }
        } else {
            std::memcpy(buf + w, kWideBytes[b].bytes, 2);
            w += kWideBytes[b].size;
            ++i;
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
    std::string replaced;
    for (const std::string& piece : gbk::split(list, "|")) {
        if (gbk::replaceAllInto(replaced, result, piece, replacement, 1, -1, true)) {
            result.swap(replaced);
        }
    }
    return result;
}

} // namespace lanxi
