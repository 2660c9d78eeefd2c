#include "rules/regex.h"

#include "text/gbk_text.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <stdexcept>

namespace lanxi {

struct Regex::Impl {
    boost::regex re;
    bool ok = false;
};

Regex::Regex() : impl_(std::make_unique<Impl>()) {}
Regex::Regex(std::string_view pattern) : Regex() {
    compile(pattern);
}
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

namespace {

// The pattern without its comment groups "(?#...)" (an unterminated one runs to the end),
// leaving alone what only looks like one inside a character class, after a backslash or
// between \Q and \E. Boost's parser can loop for ever on a possessive repeat followed by a
// comment ("a++(?#)b"). The pattern is read byte by byte, as Boost reads it, so the same
// groups are comments as before. nullopt when the pattern is refused.
std::optional<std::string> withoutComments(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    size_t i = 0;
    auto copy = [&](size_t n) {
        n = std::min(n, p.size() - i);
        out.append(p.substr(i, n));
        i += n;
    };
    // Whether a repeat after the text so far would repeat an atom, as it does when Boost
    // skips a comment between the two: not at the start, after "(" or "|", or after another
    // repeat (Boost refused "a+(?#)+b", and must go on refusing it).
    auto repeatable = [&] {
        if (out.empty()) {
            return false;
        }
        size_t backslashes = 0;
        while (backslashes + 1 < out.size() && out[out.size() - 2 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 1) {
            return true; // an escaped character
        }
        return std::string_view("(|*+?{}").find(out.back()) == std::string_view::npos;
    };
    while (i < p.size()) {
        if (p.substr(i, 2) == "\\Q") {
            const size_t end = p.find("\\E", i + 2);
            copy(end == std::string_view::npos ? p.size() - i : end + 2 - i);
        } else if (p[i] == '\\') {
            copy(2);
        } else if (p[i] == '[') {
            copy(1);
            if (i < p.size() && p[i] == '^') {
                copy(1);
            }
            if (i < p.size() && p[i] == ']') {
                copy(1); // a "]" first in a class is one of its members
            }
            while (i < p.size() && p[i] != ']') {
                if (p[i] == '\\') {
                    copy(2);
                } else if (p[i] == '[' && i + 1 < p.size() &&
                           (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
                    // [:alpha:], [.x.], [=x=]: their "]" does not close the class.
                    const size_t end = p.find(std::string{p[i + 1], ']'}, i + 2);
                    copy(end == std::string_view::npos ? p.size() - i : end + 2 - i);
                } else {
                    copy(1);
                }
            }
            copy(1);
        } else if (p.substr(i, 3) == "(?#") {
            while (p.substr(i, 3) == "(?#") { // a run of comments is one gap
                const size_t close = p.find(')', i + 3);
                i = close == std::string_view::npos ? p.size() : close + 1;
            }
            const bool repeatFollows =
                i < p.size() && std::string_view("*+?{").find(p[i]) != std::string_view::npos;
            if (repeatFollows && !repeatable()) {
                return std::nullopt;
            }
            // An empty group keeps the pieces on either side apart ("\x4(?#)1" stays \x04
            // then 1); before a repeat the gap closes, so the repeat applies to the atom.
            if (!repeatFollows) {
                out += "(?:)";
            }
        } else {
            copy(1);
        }
    }
    return out;
}

// Boost's parser loops when a possessive "+" is followed by a comment and then anything but
// a repeat, "(" or the end. Whatever this reading left as it was (a class Boost closes
// elsewhere, quoted text, blanks in (?x) mode) is refused where the bytes could still form
// that shape.
bool possessiveBeforeComment(std::string_view p) {
    for (size_t plus = p.find('+'); plus != std::string_view::npos; plus = p.find('+', plus + 1)) {
        size_t i = plus + 1;
        while (i < p.size() &&
               std::string_view(" \t\r\n\f\v").find(p[i]) != std::string_view::npos) {
            ++i;
        }
        if (p.substr(i, 3) == "(?#") {
            return true;
        }
    }
    return false;
}

} // namespace

bool Regex::compile(std::string_view pattern) {
    impl_->ok = false;
    if (pattern.empty()) {
        return false;
    }
    const std::optional<std::string> uncommented = withoutComments(pattern);
    if (!uncommented) {
        return false;
    }
    const std::string& p = *uncommented;
    if (possessiveBeforeComment(p)) {
        return false;
    }
    try {
        // mod_s: "." matches line breaks, as pages are matched across lines.
        impl_->re.assign(p.begin(), p.end(), boost::regex::perl | boost::regex::mod_s);
        impl_->ok = true;
    } catch (const std::runtime_error&) {
        impl_->ok = false;
    }
    return impl_->ok;
}

bool Regex::valid() const {
    return impl_->ok;
}

namespace {

using Cursor = std::string_view::const_iterator;

RegexMatch toMatch(const boost::match_results<Cursor>& found) {
    RegexMatch m;
    m.groups.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const auto& g = found[static_cast<int>(i)];
        // From the bytes in one copy: sub_match::str() appends them one at a time.
        m.groups.push_back(g.matched ? std::string(g.first, g.second) : std::string());
    }
    return m;
}

// Character starts of a GBK text, asked for at offsets that never decrease.
class CharacterWalk {
public:
    explicit CharacterWalk(std::string_view text) : text_(text) {}
    bool startsCharacter(size_t offset) {
        advanceTo(offset);
        return at_ == offset;
    }
    // The first character start after `offset` (the text's end at the latest).
    size_t nextStart(size_t offset) {
        advanceTo(offset);
        if (at_ == offset) {
            advanceTo(offset + 1);
        }
        return at_;
    }

private:
    void advanceTo(size_t offset) { at_ = gbk::characterStartFrom(text_, at_, offset); }
    std::string_view text_;
    size_t at_ = 0;
};

// Up to `limit` matches from the left (0: all), as Perl finds them: after an empty match a
// non-empty one is tried at the same place before the search moves on. The engine sees bytes,
// so a match that would begin on the second byte of a Chinese character is passed over, and
// moving on after an empty match steps a whole character, so a pattern that can match nothing
// still ends.
std::vector<RegexMatch> search(const boost::regex& re, std::string_view text, size_t limit) {
    std::vector<RegexMatch> matches;
    CharacterWalk walk(text);
    const Cursor begin = text.begin();
    const Cursor end = text.end();
    Cursor from = begin;
    bool afterEmpty = false;
    try {
        boost::match_results<Cursor> found;
        for (;;) {
            auto flags = from == begin ? boost::match_default : boost::match_prev_avail;
            if (afterEmpty) {
                flags |= boost::match_not_null | boost::match_continuous;
            }
            if (!boost::regex_search(from, end, found, re, flags)) {
                if (!afterEmpty) {
                    break;
                }
                afterEmpty = false;
                from = begin + static_cast<std::ptrdiff_t>(
                                   walk.nextStart(static_cast<size_t>(from - begin)));
                continue;
            }
            const size_t start = static_cast<size_t>(found[0].first - begin);
            if (!walk.startsCharacter(start)) {
                from = begin + static_cast<std::ptrdiff_t>(walk.nextStart(start));
                continue;
            }
            matches.push_back(toMatch(found));
            if (limit != 0 && matches.size() == limit) {
                break;
            }
            afterEmpty = found[0].second == found[0].first;
            if (afterEmpty && found[0].second == end) {
                break;
            }
            from = found[0].second;
        }
    } catch (const std::runtime_error&) {
        // Complexity or memory limit reached on a hostile page: the search ends there, and
        // what was found before it stands, so findAll and findFirst agree.
    }
    return matches;
}

} // namespace

std::vector<RegexMatch> Regex::findAll(std::string_view text) const {
    if (!impl_->ok) {
        return {};
    }
    return search(impl_->re, text, 0);
}

std::optional<RegexMatch> Regex::findFirst(std::string_view text) const {
    if (!impl_->ok) {
        return std::nullopt;
    }
    std::vector<RegexMatch> first = search(impl_->re, text, 1);
    if (first.empty()) {
        return std::nullopt;
    }
    return std::move(first.front());
}

std::vector<RegexMatch> findAll(std::string_view pattern, std::string_view text) {
    return Regex(pattern).findAll(text);
}

std::optional<RegexMatch> findFirst(std::string_view pattern, std::string_view text) {
    return Regex(pattern).findFirst(text);
}

std::string group(const RegexMatch& match, int n) {
    if (n < 0 || static_cast<size_t>(n) >= match.groups.size()) {
        return {};
    }
    return match.groups[static_cast<size_t>(n)];
}

} // namespace lanxi
