/*
 * Plain versions of the GBK searching primitives, used to check the library's fast ones. Every
 * search goes through findExact: it finds a byte match and then walks characters from the search
 * start, accepting the match only at a character start. When case is ignored, Searcher puts folded
 * copies of the text and needle in front of that search. replaceAll and split resume after each
 * match at the character start given by resumeAfter, and ReplaceEach, ExtractBetween and
 * ApplyHtmlFilterList are built from find, replaceAll and split. regexFindAll runs Boost.Regex and
 * keeps only matches that begin at a character start.
 */
#include "tests/text/gbk_text_reference.h"

#include "text/gbk_convert.h"

#include <boost/regex.hpp>

#include <stdexcept>

namespace lanxi::reference {
namespace {

using gbk::characterWidth;
using gbk::isLeadByte;
using gbk::Pos;

unsigned char byteAt(std::string_view t, size_t i) {
    return static_cast<unsigned char>(t[i]);
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only bytes at character starts count, so a letter that is a second byte, as in \x81\x41, does
// not make the needle need folding.
bool hasAsciiLetter(std::string_view s) {
    for (size_t i = 0; i < s.size(); i += characterWidth(s, i)) {
        if (foldAscii(s[i]) >= 'a' && foldAscii(s[i]) <= 'z') {
            return true;
        }
    }
    return false;
}

// Bytes before from and every second byte are left as they are, and the copy keeps the text's
// length, so offsets in the folded copy are offsets in the original.
std::string foldSingleByteChars(std::string_view t, size_t from = 0) {
    std::string out(t);
    for (size_t i = from; i < t.size(); i += characterWidth(t, i)) {
        out[i] = foldAscii(out[i]);
    }
    return out;
}

// Every byte up to a candidate is walked, so nothing but the walk decides a character start.
size_t findExact(std::string_view t, std::string_view s, size_t start) {
    // The walk begins at start, which is taken to be a character start, and boundary only grows,
    // so each byte is walked once per search. When a hit lies inside a character, the walk steps
    // past it and the search restarts there. Example: in \x81\x41 followed by A, needle A first
    // hits offset 1; boundary moves from 0 to 2, and the retry hits 2, which is accepted.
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

// Copying is deleted because text_ and needle_ may view this object's own folded strings, which a
// copy would leave pointing into the source object.
class Searcher {
public:
    Searcher(std::string_view t, std::string_view s, size_t start, bool ignoreCase) {
        // Folding is skipped when the needle has no letter at a character start. The text is
        // folded only from start, where the search begins.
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
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;
    size_t next(size_t from) const { return findExact(text_, needle_, from); }

private:
    std::string foldedText_;
    std::string foldedNeedle_;
    std::string_view text_;
    std::string_view needle_;
};

// Walks whole characters until it reaches or passes the match's end, so a needle ending in a lone
// lead byte resumes after the byte that lead takes. Example: in a\xB0 a\xB0 x with needle a\xB0,
// the hit is at 0, the walk goes 0, 1, 3, and the next search starts at 3, not 2.
size_t resumeAfter(std::string_view t, std::string_view s, size_t hit) {
    size_t at = hit;
    while (at < hit + s.size()) {
        at += characterWidth(t, at);
    }
    return at;
}

} // namespace

Pos find(std::string_view t, std::string_view s, Pos from, bool ignoreCase) {
    // A from below 1 counts as 1. A from past the length fails before the empty-needle case is
    // checked, so an empty needle in empty text gives -1, and anywhere else it gives 1.
    if (from < 1) {
        from = 1;
    }
    if (from > gbk::length(t)) {
        return gbk::kNotFound;
    }
    if (s.empty()) {
        return 1;
    }
    const size_t start = static_cast<size_t>(from - 1);
    size_t hit = Searcher(t, s, start, ignoreCase).next(start);
    return hit == std::string_view::npos ? gbk::kNotFound : static_cast<Pos>(hit) + 1;
}

Pos findLast(std::string_view t, std::string_view s, bool ignoreCase) {
    if (s.empty()) {
        return t.empty() ? gbk::kNotFound : 1;
    }
    Pos last = gbk::kNotFound;
    const Searcher searcher(t, s, 0, ignoreCase);
    size_t start = 0;
    while (start < t.size()) {
        size_t hit = searcher.next(start);
        if (hit == std::string_view::npos) {
            break;
        }
        last = static_cast<Pos>(hit) + 1;
        // Steps one character past each hit, not past the whole match, so overlapping matches
        // count: aa in aaa is last found at 2.
        start = hit + characterWidth(t, hit);
    }
    return last;
}

std::string replaceAll(std::string_view t, std::string_view findText, std::string_view repl,
                       Pos from, Pos count, bool ignoreCase) {
    if (findText.empty() || count == 0) {
        return std::string(t);
    }
    // Bytes before from are copied unchanged and never searched.
    size_t pos = from < 1 ? 0 : static_cast<size_t>(from - 1);
    if (pos >= t.size()) {
        return std::string(t);
    }
    std::string out;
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
        // Copying resumes at the match's end, while the next search begins at resumeAfter's
        // character start. Bytes taken by a trailing lone lead are therefore kept but never start
        // a match. Matches do not overlap: aa in aaaa is replaced twice.
        pos = hit + findText.size();
        searchFrom = resumeAfter(t, findText, hit);
        ++done;
    }
    out.append(t.substr(pos));
    return out;
}

std::vector<std::string> split(std::string_view t, std::string_view sep) {
    std::vector<std::string> pieces;
    // Empty text gives no pieces, and an empty separator gives the whole text as one piece. The
    // loop ends when pos reaches the end, so a final separator adds no empty piece: a| gives only
    // a.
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
        // searchFrom can pass the end after a trailing lone lead takes the last byte; in that case
        // no further match is sought.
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

std::string toFullWidth(std::string_view t) {
    // Through a small buffer into reserved space, so that the benchmarks compare like with like.
    std::string out;
    // Each input byte yields at most two output bytes, so twice the size is reserved.
    out.reserve(t.size() * 2);
    char buf[8192];
    size_t w = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        // The buffer is flushed when fewer than two bytes are free, which is enough for any one
        // step's output.
        if (w > sizeof buf - 2) {
            out.append(buf, w);
            w = 0;
        }
        unsigned char b = byteAt(t, i);
        // A lead byte is copied together with the byte after it, unchanged even if that byte is
        // ASCII, so a damaged lead does not shift later characters.
        if (isLeadByte(b)) {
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

std::string ReplaceEach(std::string_view text, std::string_view list,
                        std::string_view replacement) {
    std::string result(text);
    // Each listed text is replaced, ignoring case, in the result of the one before, so an earlier
    // replacement can create or remove a later match. Empty pieces from || change nothing, because
    // replaceAll returns the text unchanged for an empty find.
    for (const std::string& piece : split(list, "|")) {
        result = replaceAll(result, piece, replacement, 1, -1, true);
    }
    return result;
}

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
    Pos p = find(text, start);
    if (p == gbk::kNotFound) {
        return {};
    }
    // q is the 1-based position just after the start marker, or 1 when the marker is empty.
    // Example: for x<b>y</b> with <b> and </b>, p is 2, q is 5, rest is y</b>, e is 2, and the
    // result is mid(rest, 1, 1), which is y.
    Pos q = start.empty() ? 1 : p + gbk::length(start);
    std::string_view rest =
        q > gbk::length(text) ? std::string_view() : text.substr(static_cast<size_t>(q - 1));
    Pos e = find(rest, end);
    return gbk::mid(rest, 1, e - 1);
}

std::string ApplyHtmlFilterList(std::string_view text, std::string_view list) {
    using namespace literals;
    static const std::string kLineBreakMark = "#换行"_gbk;
    // The list is normalised first. The mark becomes CRLF, doubled CRLF pairs collapse to one, and
    // double spaces become single in one left-to-right pass, so three spaces become two.
    std::string normalised = replaceAll(list, kLineBreakMark, "\r\n");
    normalised = replaceAll(normalised, "\r\n\r\n", "\r\n");
    normalised = replaceAll(normalised, "  ", " ");

    std::string result(text);
    for (const std::string& item : split(normalised, "|")) {
        std::vector<std::string> parts = split(item, "%&");
        // Only items that split into exactly two parts with a non-empty find text are applied,
        // each to the whole result while ignoring case.
        if (parts.size() == 2 && !parts[0].empty()) {
            result = replaceAll(result, parts[0], parts[1], 1, -1, true);
        }
    }
    return result;
}

std::vector<std::vector<std::string>> regexFindAll(std::string_view pattern,
                                                   std::string_view text) {
    using Cursor = std::string_view::const_iterator;
    std::vector<std::vector<std::string>> matches;
    if (pattern.empty()) {
        return matches;
    }
    boost::regex re;
    try {
        // Compiled with Perl syntax and mod_s, so . also matches line breaks; a pattern that fails
        // to compile gives no matches.
        re.assign(pattern.begin(), pattern.end(), boost::regex::perl | boost::regex::mod_s);
    } catch (const std::runtime_error&) {
        return matches;
    }
    // Both lambdas walk from offset 0 on every call. startsCharacter tells whether an offset is a
    // character start, and nextStart returns the first start after the offset, or the text's size.
    auto startsCharacter = [&](size_t offset) {
        size_t at = 0;
        while (at < offset) {
            at += characterWidth(text, at);
        }
        return at == offset;
    };
    auto nextStart = [&](size_t offset) {
        size_t at = 0;
        while (at <= offset && at < text.size()) {
            at += characterWidth(text, at);
        }
        return at;
    };
    const Cursor begin = text.begin();
    const Cursor end = text.end();
    Cursor from = begin;
    bool afterEmpty = false;
    // A runtime error thrown during a search ends it, keeping the matches already found.
    try {
        boost::match_results<Cursor> found;
        for (;;) {
            // match_prev_avail lets assertions such as \b and lookbehind see the byte before from.
            auto flags = from == begin ? boost::match_default : boost::match_prev_avail;
            // After an empty match, the next try at the same place must be non-empty and anchored
            // there. If no such match exists, the search moves on to the next character start, so
            // a pattern like x* does not loop in place.
            if (afterEmpty) {
                flags |= boost::match_not_null | boost::match_continuous;
            }
            if (!boost::regex_search(from, end, found, re, flags)) {
                if (!afterEmpty) {
                    break;
                }
                afterEmpty = false;
                from = begin +
                       static_cast<std::ptrdiff_t>(nextStart(static_cast<size_t>(from - begin)));
                continue;
            }
            const size_t start = static_cast<size_t>(found[0].first - begin);
            // A match that begins inside a character is dropped, and the search resumes at the
            // next character start after it.
            if (!startsCharacter(start)) {
                from = begin + static_cast<std::ptrdiff_t>(nextStart(start));
                continue;
            }
            std::vector<std::string> groups;
            for (size_t i = 0; i < found.size(); ++i) {
                const auto& g = found[static_cast<int>(i)];
                // Groups that did not take part give empty strings.
                groups.push_back(g.matched ? g.str() : std::string());
            }
            matches.push_back(std::move(groups));
            afterEmpty = found[0].second == found[0].first;
            // An empty match at the end of the text is the last one.
            if (afterEmpty && found[0].second == end) {
                break;
            }
            from = found[0].second;
        }
    } catch (const std::runtime_error&) {
    }
    return matches;
}

} // namespace lanxi::reference
