// The fast searching primitives against the plain ones they replaced (gbk_text_reference),
// on random pages built to hit every kind of byte the character walk meets and on the demo
// sites' real pages: every result must be the same, byte for byte.
#include "rules/extraction.h"
#include "rules/regex.h"
#include "rules/site_rules.h"
#include "support/temp_home.h"
#include "tests/text/gbk_text_reference.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/page.h"
#include "tools/demo_site/site_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultPages = 20000;
constexpr int kRoundsPerRealPage = 30;
#else
constexpr long kDefaultPages = 100000;
constexpr int kRoundsPerRealPage = 100;
#endif

// LANXI_DIFFERENTIAL_PAGES overrides the number of random pages (for a longer hunt).
long pageCount() {
    const char* value = std::getenv("LANXI_DIFFERENTIAL_PAGES");
    // A missing, non-numeric, zero or negative value falls back to the default; atol of a
    // non-number is 0.
    return value != nullptr && std::atol(value) > 0 ? std::atol(value) : kDefaultPages;
}

// Printable ASCII other than the backslash is kept, and every other byte becomes \xHH, so a trace
// shows each byte without ambiguity: 0xB0 prints as \xB0 and a backslash as \x5C.
std::string escaped(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// Makes random GBK-like pages and find texts from one seeded mt19937_64, so a given seed always
// yields the same sequence and a failing page can be rebuilt.
class PageMaker {
public:
    explicit PageMaker(uint64_t seed) : rng_(seed) {}

    // Uniform from 0 to n-1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }

    // 0x81 plus 0 to 0x7D covers every lead byte from 0x81 to 0xFE.
    unsigned char lead() { return static_cast<unsigned char>(0x81 + below(0x7E)); }
    // Second bytes include ASCII letters and markup-looking bytes ("|", "[", "@").
    unsigned char second() {
        // 0x40 plus 0 to 0xBD spans 0x40 to 0xFD, and 0x7F is moved to 0x80 so DEL never shows up
        // as a second byte.
        const int b = 0x40 + below(0xBE);
        return static_cast<unsigned char>(b == 0x7F ? 0x80 : b);
    }
    char digit() { return static_cast<char>('0' + below(10)); }

    // One piece: the kinds of bytes a page is made of, weighted so that matches, damaged
    // lead bytes and four-byte sequences next to markers are all common.
    std::string piece() {
        static const char* const kMarkup[] = {
            "<br />",  "<BR>",  "&nbsp;", "<p>", "</P>", "<div id=\"x\">",
            "&ldquo;", "|",     "%&",     "  ",  "\r\n", "<",
            ">",       "&",     ";",      "a",   "A",    "ab",
            "aB",      "index", "Z",      "~",   " ",    "<a href=\""};
        std::string p;
        // There are twelve outcomes: markup and two-byte runs take two each, and ASCII letters
        // take the last three, so letters come up a quarter of the time.
        switch (below(12)) {
        case 0:
        case 1:
            p = kMarkup[below(sizeof kMarkup / sizeof *kMarkup)];
            break;
        case 2:
        case 3: // two-byte characters, often from a handful so that they repeat
            for (int n = 1 + below(4); n > 0; --n) {
                if (chance(50)) {
                    // Leads 0xB0 to 0xB2 with second bytes a to c or 0xA1 to 0xA3 form a small
                    // set, so the same characters recur and a slice of the page can match more
                    // than once.
                    p += static_cast<char>(0xB0 + below(3));
                    p += static_cast<char>(chance(50) ? 'a' + below(3) : 0xA1 + below(3));
                } else {
                    p += static_cast<char>(lead());
                    p += static_cast<char>(second());
                }
            }
            break;
        case 4: // a four-byte character
            // Lead, digit, lead, digit is the shape the walk treats as a four-byte character.
            p += static_cast<char>(lead());
            p += digit();
            p += static_cast<char>(lead());
            p += digit();
            break;
        case 5: // a damaged lead byte: before markup, a lone digit, a line break or the end
            p += static_cast<char>(lead());
            if (chance(70)) {
                // Subtracting one from sizeof leaves out the string's terminating NUL.
                static const char kAfter[] = "<1\r \"&|";
                p += kAfter[below(sizeof kAfter - 1)];
            }
            break;
        case 6: // bytes that never pair
            static const char kOdd[] = {'\x80', '\xFF', '\0', '\x7F', '\t'};
            // This array has no terminator, so its whole size is the count, and its NUL is a real
            // page byte.
            p += kOdd[below(sizeof kOdd)];
            break;
        case 7: // runs of lead bytes, which pair up among themselves
            for (int n = 1 + below(7); n > 0; --n) {
                // Half of these are 0xB0, so long runs of one lead byte are common and how they
                // pair depends on where the run starts.
                p += static_cast<char>(chance(50) ? 0xB0 : lead());
            }
            break;
        case 8:
            p += digit();
            break;
        default: // ASCII letters in both cases
            for (int n = 1 + below(6); n > 0; --n) {
                p += static_cast<char>((chance(50) ? 'a' : 'A') + below(3));
            }
            break;
        }
        return p;
    }

    std::string page() {
        // Mostly short pages; some long enough for the sixteen-byte steps to matter.
        const int pieces = chance(10) ? 40 + below(200) : below(30);
        // One page in ten has 40 to 239 pieces and the rest have 0 to 29, so empty pages come up
        // too.
        std::string p;
        for (int i = 0; i < pieces; ++i) {
            p += piece();
        }
        return p;
    }

    // A find text: a slice of the page (letters' case changed at random, second bytes
    // included), a fresh piece, or a slice ending in a lone lead byte.
    std::string findText(std::string_view page) {
        std::string s;
        if (!page.empty() && chance(70)) {
            // The page size must fit in an int here. A slice that would run past the end is cut
            // short by substr.
            const size_t at = static_cast<size_t>(below(static_cast<int>(page.size())));
            // The slice is mostly 1 to 4 bytes and sometimes up to 20, so a find text can begin or
            // end inside a character.
            const size_t n = 1 + static_cast<size_t>(below(chance(80) ? 4 : 20));
            s = std::string(page.substr(at, n));
            for (char& c : s) {
                // XOR with 0x20 flips an ASCII letter's case; letters that are second bytes in the
                // slice are flipped as well.
                if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && chance(30)) {
                    c = static_cast<char>(c ^ 0x20);
                }
            }
        } else {
            s = piece();
        }
        // One find text in twenty ends in an extra lead byte, the case where resuming after a
        // match must skip the byte that lead takes.
        if (chance(5)) {
            s += static_cast<char>(lead());
        }
        return s;
    }

private:
    std::mt19937_64 rng_;
};

// Fast and plain versions of every primitive on one page; the first difference fails.
void compareOnPage(PageMaker& make, const std::string& page) {
    // Short pages are printed whole in the failure trace; longer ones are reported only by size.
    SCOPED_TRACE(page.size() < 4096 ? "page: " + escaped(page)
                                    : "page of " + std::to_string(page.size()) + " bytes");
    const auto size = static_cast<int>(page.size());
    // Two rounds with fresh find texts run on each page; the character-start check below runs once
    // per page.
    for (int round = 0; round < 2; ++round) {
        const std::string s = make.findText(page);
        const std::string other = make.findText(page);
        const bool ignoreCase = make.chance(50);
        // from runs from -1 to size + 2, so starts below 1 and past the end are both covered.
        // count is -1, meaning no limit, seven times in ten, and otherwise 0 to 3.
        const gbk::Pos from = make.below(size + 4) - 1;
        const gbk::Pos count = make.chance(70) ? -1 : make.below(4);
        SCOPED_TRACE("find: " + escaped(s) + " other: " + escaped(other) + " from " +
                     std::to_string(from) + " count " + std::to_string(count) +
                     (ignoreCase ? " ignoring case" : ""));
        ASSERT_EQ(gbk::find(page, s, from, ignoreCase), reference::find(page, s, from, ignoreCase));
        ASSERT_EQ(gbk::findLast(page, s, ignoreCase), reference::findLast(page, s, ignoreCase));
        ASSERT_EQ(gbk::replaceAll(page, s, other, from, count, ignoreCase),
                  reference::replaceAll(page, s, other, from, count, ignoreCase));
        ASSERT_EQ(gbk::split(page, s), reference::split(page, s));
        ASSERT_EQ(ExtractBetween(page, s, other), reference::ExtractBetween(page, s, other));
        // Three find texts joined by | for ReplaceEach, which splits them apart again.
        const std::string list = s + "|" + other + "|" + make.findText(page);
        ASSERT_EQ(ReplaceEach(page, list, "-"), reference::ReplaceEach(page, list, "-"));
        // The list has three items: s to other, other to the line-break mark (which normalising
        // turns into CRLF), and a third find text to a space. Find texts that themselves hold | or
        // %& change how the list splits, and both versions must agree on that as well.
        const std::string filter =
            s + "%&" + other + "|" + other + "%&#换行|"_gbk + make.findText(page) + "%& ";
        ASSERT_EQ(ApplyHtmlFilterList(page, filter), reference::ApplyHtmlFilterList(page, filter));
    }
    ASSERT_EQ(gbk::toFullWidth(page), reference::toFullWidth(page));
    if (size > 0) {
        // known is a random byte, and walked becomes the first character start at or after it,
        // found by walking from 0.
        const auto known = static_cast<size_t>(make.below(size));
        size_t walked = 0;
        while (walked < known) {
            walked += gbk::characterWidth(page, walked);
        }
        // offset is random from walked to size + 1, so it can fall inside a character or past the
        // end. expected walks on from walked to the first start at or past offset, stopping at the
        // page's end.
        const size_t offset =
            walked + static_cast<size_t>(make.below(size + 2 - static_cast<int>(walked)));
        size_t expected = walked;
        while (expected < offset && expected < page.size()) {
            expected += gbk::characterWidth(page, expected);
        }
        ASSERT_EQ(gbk::characterStartFrom(page, walked, offset), expected)
            << walked << " " << offset;
    }
}

TEST(GbkDifferential, FastPrimitivesEqualThePlainOnesOnRandomPages) {
    const long pages = pageCount();
    // A fixed seed makes every run try the same pages, and a failure reports the page's index.
    PageMaker make(20240611);
    for (long i = 0; i < pages; ++i) {
        compareOnPage(make, make.page());
        // An ASSERT inside compareOnPage returns only from that function, so the fatal failure is
        // checked here to stop at the first bad page.
        if (::testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "random page " << i;
            return;
        }
    }
}

TEST(GbkDifferential, RegexMatchesBeginAtTheSameCharacterStarts) {
    // The empty pattern, x* and . match empty or single bytes at every offset, which exercises
    // stepping past empty matches and dropping matches that begin on a second byte.
    static const char* const kPatterns[] = {"<(.*?)>", "a",  "(?i)ab",           "\\d+",    "",
                                            ".",       "x*", "[\\x80-\\xFF]{2}", "&(\\w+);"};
    // Uses a tenth of the random page count, and each page is searched with all nine patterns.
    const long pages = pageCount() / 10;
    PageMaker make(7);
    for (long i = 0; i < pages; ++i) {
        const std::string page = make.page();
        for (const char* pattern : kPatterns) {
            const std::vector<RegexMatch> fast = findAll(pattern, page);
            const std::vector<std::vector<std::string>> plain =
                reference::regexFindAll(pattern, page);
            ASSERT_EQ(fast.size(), plain.size()) << pattern << " on " << escaped(page);
            for (size_t m = 0; m < fast.size(); ++m) {
                // Matches are compared group by group; groups that did not take part are empty
                // strings on the plain side.
                ASSERT_EQ(fast[m].groups, plain[m]) << pattern << " on " << escaped(page);
            }
        }
    }
}

// The demo sites' chapter, directory and book pages with their own rules and list.
TEST(GbkDifferential, RealPagesGiveTheSameCutsAndCleaning) {
    // Points ConfigurePaths at a fresh temporary home before the rules below are read, and removes
    // it when the test ends.
    test::TempHome home;
    const std::string list = ReadRule("普通信息"_gbk, "HTML", "", 0);
    // Marker pairs for chapter content, next page and the directory, each read with a last
    // argument of 0 and, for two of them, also 1.
    const std::vector<std::string> pairs = {ReadRule("书籍内容"_gbk, "章节内容"_gbk, "", 0),
                                            ReadRule("书籍内容"_gbk, "下一页"_gbk, "", 0),
                                            ReadRule("书籍目录"_gbk, "目录初级内容"_gbk, "", 0),
                                            ReadRule("书籍内容"_gbk, "章节内容"_gbk, "", 1),
                                            ReadRule("书籍目录"_gbk, "目录初级内容"_gbk, "", 1)};
    // Chapter pages, a directory page, an aspx index and a page from a second book of the first
    // demo site; then a chapter and a directory of the second site.
    const std::string paths[] = {"/html/book/1/1234/12340001.shtml",
                                 "/html/book/1/1234/12340007.shtml",
                                 "/html/book/1/1234/index.shtml", "/book/1234/index.aspx",
                                 "/html/book/5/5678/56780003.shtml"};
    const std::string kanshuzhanPaths[] = {"/files/article/html/3/3456/34560002.html",
                                           "/files/article/html/3/3456/index.html"};
    std::vector<std::string> pages;
    for (const std::string& path : paths) {
        pages.push_back(
            demo::RdzwPage(demo::PageRequest{"rdzw.localhost", "rdzw.localhost:8733", path, {}},
                           demo::kRdzw)
                .body);
    }
    for (const std::string& path : kanshuzhanPaths) {
        pages.push_back(
            demo::KanshuzhanPage(
                demo::PageRequest{"kanshuzhan.localhost", "kanshuzhan.localhost:8733", path, {}},
                demo::kKanshuzhan)
                .body);
    }
    PageMaker make(99);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 200));
        // Fails if a demo body is too short for the comparisons below to mean much.
        EXPECT_GT(page.size(), 500u);
        for (const std::string& pairValue : pairs) {
            const MarkerPair pair = SplitMarkerPair(pairValue);
            // Each marker pair's cut is compared, and then the filter list is compared on that
            // cut.
            const std::string cut = ExtractBetween(page, pair.start, pair.end);
            ASSERT_EQ(cut, reference::ExtractBetween(page, pair.start, pair.end)) << pairValue;
            ASSERT_EQ(ApplyHtmlFilterList(cut, list), reference::ApplyHtmlFilterList(cut, list));
        }
        ASSERT_EQ(ApplyHtmlFilterList(page, list), reference::ApplyHtmlFilterList(page, list));
        ASSERT_EQ(gbk::toFullWidth(page), reference::toFullWidth(page));
        // Random find texts are then drawn from the real page for many rounds, with one generator
        // shared by all pages.
        for (int i = 0; i < kRoundsPerRealPage; ++i) {
            compareOnPage(make, page);
            // Stops at the first real page where a round failed.
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
    }
}

} // namespace
