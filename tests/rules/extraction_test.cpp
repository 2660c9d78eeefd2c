/*
 * Checks the rules code's marker cutting and HTML filter lists against fixed cases. ExtractBetween
 * returns the text after the first start marker up to the next end marker, and it steps over whole
 * two- and four-byte characters, so a marker is never found inside one. SplitMarkerPair splits a
 * "start|end" value. ApplyHtmlFilterList applies "find%&replace|" items in order. The HtmlFilter
 * fixture reads kSiteKanshuzhan's default list inside a temporary home.
 */
#include "rules/extraction.h"
#include "rules/site_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Rows cover an end missing after the start, an empty start (the cut begins at the text's start),
// an empty end or missing start (both give ""), and an end marker before the start. In
// "</b>a<b>X</b>" the end search begins after "<b>" at index 8, so the leading "</b>" is skipped
// and the cut is "X".
TEST(ExtractBetween, CutsBetweenTheFirstStartAndTheNextEnd) {
    struct Case {
        std::string text, start, end, expected;
    } cases[] = {
        {"a<b>X</b>c", "<b>", "</b>", "X"},
        {"a<b>X</b>c", "<b>", "</i>", ""},
        {"a<b>X</b>c<b>Y</b>", "<b>", "</b>", "X"},
        {"a<b>X</b>c", "", "</b>", "a<b>X"},
        {"a<b>X</b>c", "<b>", "", ""},
        {"a<b>X</b>c", "<i>", "</b>", ""}, // missing start: empty, not garbage
        {"</b>a<b>X</b>", "<b>", "</b>", "X"},
        {"", "", "", ""},
        {"ab", "ab", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " [" + c.start + "|" + c.end + "]");
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected)
            << c.text << " [" << c.start << "|" << c.end << "]";
    }
}

TEST(ExtractBetween, NeverMatchesAMarkerInsideATwoByteCharacter) {
    // The first "|a|" begins with the second byte of the character 0x81 0x7C.
    std::string text = "\x81|a|first|a|second|e|";
    // Because 0x81 takes the bar after it, the first "|a|" found at a character start is the one
    // after "first", so the cut is "second".
    EXPECT_EQ(ExtractBetween(text, "|a|", "|e|"), "second");
}

// A lead byte followed by "<" does not take it, so the marker is still found and the lone byte
// stays in the cut. The four-byte character is stepped over whole, so its final "6" cannot begin
// "6<b>", and the cut starts at the later "6<b>" before "y".
TEST(ExtractBetween, ADamagedLeadByteOrAFourByteCharacterHidesNoMarker) {
    const std::string emoji = "\x94\x39\xFC\x36"; // 😀, whose last byte is "6"
    struct Case {
        const char* name;
        std::string text, start, end, expected;
    } cases[] = {
        {"damaged lead before the start", "\xB0<b>x</b>", "<b>", "</b>", "x"},
        {"damaged lead before the end", "<b>x\xB0</b>", "<b>", "</b>", "x\xB0"},
        {"four-byte character between the markers", "<b>" + emoji + "</b>", "<b>", "</b>", emoji},
        {"a marker that begins with its last byte", emoji + "<b>x</b>6<b>y</b>", "6<b>", "</b>",
         "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected);
    }
}

// A value with no bar gives an empty end, and an empty end cuts nothing, so a broken pair extracts
// "" rather than the rest of the text.
TEST(MarkerPair, SplitsAtTheBarAndTreatsAMissingEndAsEmpty) {
    MarkerPair p = SplitMarkerPair("<b>|</b>");
    EXPECT_EQ(p.start, "<b>");
    EXPECT_EQ(p.end, "</b>");
    MarkerPair broken = SplitMarkerPair("<b>");
    EXPECT_EQ(broken.start, "<b>");
    EXPECT_EQ(broken.end, "");
    EXPECT_EQ(ExtractBetween("<b>X</b>", broken.start, broken.end), "");
}

// Members initialise in declaration order, so home exists before siteList's initialiser calls
// ReadRule.
class HtmlFilter : public ::testing::Test {
protected:
    test::TempHome home;
    std::string siteList = ReadRule("普通信息"_gbk, "HTML", "", kSiteKanshuzhan);
};

// Each row exercises one entry of the default list: breaks in any case become "\r\n", a paragraph
// join adds a blank, and entities and the watermark span become blanks or GBK quotes.
TEST_F(HtmlFilter, DefaultListCleansChapterMarkup) {
    struct Case {
        std::string html, expected;
    } cases[] = {
        {"a<br />b", "a\r\nb"},
        {"a<BR />b", "a\r\nb"},
        {"a<br>b", "a\r\nb"},
        {"one</p><p>two", "one\r\n two"},
        {"x&nbsp;y", "x y"},
        {"&ldquo;hi&rdquo;", "“hi”"_gbk},
        {"&lsquo;hi&rsquo;", "“hi”"_gbk},
        {"a&amp;b", "a b"},
        {"<span class=\"wartermark\"></span>text", " text"},
        {"wait&hellip;", "wait "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(ApplyHtmlFilterList(c.html, siteList), c.expected) << c.html;
    }
}

// An item needs exactly two parts and a non-empty find text. Matching ignores case, and the final
// bar is optional. Items run on the running result, so "a" becomes "b" and then "c".
TEST_F(HtmlFilter, ItemRulesFollowTheListFormat) {
    struct Case {
        std::string list, text, expected;
    } cases[] = {
        {"X%&|", "aXb", "aXb"},             // nothing after %&: ignored
        {"X%& |", "aXb", "a b"},            // one blank replaces
        {"X%&Y%&Z|", "aXb", "aXb"},         // three parts: ignored
        {"%&Y|", "aXb", "aXb"},             // empty find text: ignored
        {"x%&Y", "aXb", "aYb"},             // case ignored, no final bar needed
        {"X%&#换行|"_gbk, "aXb", "a\r\nb"}, // the line-break mark
        {"a  b%&c|", "a b", "c"},           // two blanks in the list act as one
        {"a%&b|b%&c|", "a", "c"},           // later items see earlier output
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ApplyHtmlFilterList(c.text, c.list), c.expected) << c.list;
    }
}

// ApplyHtmlFilter reads site zero's list. Afterwards SiteBaseAddress reports site zero's address
// with a trailing slash, not the one the earlier ReadRule left.
TEST_F(HtmlFilter, AppliesSiteZerosListAndLeavesItsAddress) {
    ReadRule("普通信息"_gbk, "HTML", "", kSiteKanshuzhan);
    ASSERT_EQ(SiteBaseAddress(), "http://kanshuzhan.localhost:8733");
    std::string watermark = "读好书,请记住RD中文网唯一地址(http://rdzw.localhost:8733)"_gbk;
    EXPECT_EQ(ApplyHtmlFilter("a" + watermark + "b<br />c"), "a b\r\nc");
    EXPECT_EQ(SiteBaseAddress(), "http://rdzw.localhost:8733/");
}

} // namespace
