/*
 * Checks how a local text file becomes the program's text and how that text is cut into pages.
 * LoadLocalText reads a file, stops at the first NUL, decodes a Unicode file to the program's
 * GBK-family text and leaves other bytes as they are, then widens the result to full width.
 * ComputeLocalPage takes the loaded bytes, a direction, a saved "length|position" string and the
 * current position, and returns page number, page count, end position and page text. Pages are
 * 20000 bytes, and a character cut by a page edge stays whole on the earlier page, so consecutive
 * pages joined give back the text.
 */
#include "reader/local_text.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

TEST(LocalText, LoadsAsFullWidthUpToTheFirstNul) {
    test::TempHome home;
    // The NUL is appended on its own so it lands in the file; it and everything after it must be
    // dropped.
    test::WriteBytes(home.root() / "a.txt", std::string("Ab 1~\r\n\xD6\xD0", 9) + '\0' + "tail");
    // Each of the five ASCII characters comes back as a two-byte sequence, while CR LF and the
    // two-byte character pass through unchanged: 10 + 2 + 2 = 14 bytes.
    EXPECT_EQ(LoadLocalText(home.root() / "a.txt"),
              "\xA3\xC1\xA3\xE2\xA1\xA1\xA3\xB1\xA1\xAB\r\n\xD6\xD0");
    // A file that does not exist loads as an empty string rather than failing.
    EXPECT_EQ(LoadLocalText(home.root() / "missing.txt"), "");
}

TEST(LocalText, UnicodeFilesComeInAsTheProgramsTextAndOthersAsGbk) {
    // "第一章 A" and "雪" are GBK; 😀 is four bytes in GB18030.
    const std::string utf8 = "第一章 A\r\n雪\xF0\x9F\x98\x80";
    // The UTF-16 files below are built from this same converted text, so every Unicode form must
    // decode to identical bytes.
    const std::string text = Utf8ToGbk(utf8);
    const std::string utf16le = Gb18030ToCharset(text, "UTF-16LE").value();
    const std::string utf16be = Gb18030ToCharset(text, "UTF-16BE").value();
    const std::string gbk = "第一章 A\r\n雪"_gbk;
    // Each case gives the raw file bytes and the text expected before the full-width step; a file
    // holding only a UTF-8 mark loads as empty, and a GBK file comes in unchanged even when its
    // tail partly looks like UTF-8.
    struct Case {
        const char* name;
        std::string bytes, expected;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, text},
        {"UTF-8 without one", utf8, text},
        {"UTF-16 LE", "\xFF\xFE" + utf16le, text},
        {"UTF-16 BE", "\xFE\xFF" + utf16be, text},
        {"GBK", gbk, gbk},
        {"GBK that could pass for UTF-8 only in part", gbk + "\xD1\xA9", gbk + "\xD1\xA9"},
        {"plain ASCII", "abc", "abc"},
        {"only a mark", "\xEF\xBB\xBF", ""},
        // The NUL that ends the text is a character of the file, not a byte of UTF-16.
        {"UTF-16 up to its NUL", "\xFF\xFE" + std::string("a\0b\0\0\0c\0", 8), "ab"},
    };
    test::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(home.root() / "a.txt", c.bytes);
        // Both sides pass through the full-width step, so the cases state only how decoding and
        // the NUL cut behave.
        EXPECT_EQ(LoadLocalText(home.root() / "a.txt"), gbk::toFullWidth(c.expected));
    }
}

// Position is the byte offset just past the shown page, and page is position / 20000. For 45000
// bytes, Next from 40000 gives position 60000, page 3, and shows offsets 40000 to 44999, 5000
// bytes. Next from 90000 gives page 5 of 3 with nothing shown, and an empty text still reports
// page 1 of 0 pages.
TEST(LocalPages, CountsAndPositions) {
    struct Case {
        size_t length;
        PageDirection direction;
        bool fromCurrent;
        std::string current;
        long long page, pageCount, position;
        size_t shown;
    } cases[] = {
        {10000, PageDirection::First, false, "", 1, 1, 20000, 10000},
        {45000, PageDirection::First, false, "", 1, 3, 20000, 20000},
        {45000, PageDirection::Next, true, "20000", 2, 3, 40000, 20000},
        {45000, PageDirection::Next, true, "40000", 3, 3, 60000, 5000},
        {45000, PageDirection::Previous, true, "60000", 2, 3, 40000, 20000},
        {45000, PageDirection::Next, true, "90000", 5, 3, 110000, 0}, // beyond the text
        {0, PageDirection::First, false, "", 1, 0, 20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " from " + c.current);
        std::string text(c.length, 'a');
        // An empty saved string restores nothing; with fromCurrent set, the current position
        // string is where the move starts.
        LocalPage p = ComputeLocalPage(text, c.direction, c.fromCurrent, "", c.current);
        EXPECT_EQ(p.page, c.page) << c.length << " " << c.current;
        EXPECT_EQ(p.pageCount, c.pageCount) << c.length;
        EXPECT_EQ(p.position, c.position) << c.length << " " << c.current;
        EXPECT_EQ(p.text.size(), c.shown) << c.length << " " << c.current;
    }
}

// The saved string is "length|position": position 60000 (page 3) comes back only when its length
// equals the text's 45000 bytes; a length off by one or an unparsable string falls back to page 1.
TEST(LocalPages, ASavedPositionAppliesOnlyToTheSameLength) {
    std::string text(45000, 'a');
    EXPECT_EQ(ComputeLocalPage(text, PageDirection::First, false, "45000|60000", "").page, 3);
    EXPECT_EQ(ComputeLocalPage(text, PageDirection::First, false, "44999|60000", "").page, 1);
    EXPECT_EQ(ComputeLocalPage(text, PageDirection::First, false, "garbage", "").page, 1);
}

TEST(LocalPages, ACharacterCutByThePageEdgeShowsWholeOnItsFirstPage) {
    // One single byte, then two-byte characters: every page edge falls inside a character.
    std::string text = "\n";
    // The leading newline puts every two-byte character at an odd offset, so the pair at 19999 and
    // 20000 straddles the first edge and the pair at 39999 and 40000 the second.
    while (text.size() < 45000) {
        text += "\xD6\xD0";
    }
    LocalPage first = ComputeLocalPage(text, PageDirection::First, false, "", "");
    EXPECT_EQ(first.text.size(), 20001u); // the character at bytes 20000-20001 joins page 1
    EXPECT_EQ(first.text.substr(first.text.size() - 2), "\xD6\xD0");
    EXPECT_EQ(first.position, 20000); // positions stay in bytes

    // Page 2 starts from the stored 20000 but skips the byte page 1 already showed, running from
    // offset 20001 through 40000.
    LocalPage second = ComputeLocalPage(text, PageDirection::Next, true, "", "20000");
    EXPECT_EQ(second.text.substr(0, 2), "\xD6\xD0");
    EXPECT_EQ(second.text.size(), 20000u); // starts one byte late, ends one byte late
    EXPECT_EQ(first.text + second.text, text.substr(0, 40001));
}

// A four-byte character walks as two pairs of a lead and a digit; an edge between them, or
// inside either, moves past the whole character.
TEST(LocalPages, AFourByteCharacterCutByThePageEdgeShowsWholeOnItsFirstPage) {
    // Each case shifts the run of three four-byte characters so the 20000 edge falls at a
    // different point; with 19998 'a's the first character spans 19998 to 20001, the edge lies
    // between its pairs, and page 1 grows to 20002 bytes. The last case starts with 19990 copies
    // of one non-ASCII byte and an 'a', so the walk must pair those as 9995 two-byte characters to
    // find the third character at 19999.
    const std::string emoji = "\x94\x39\xFC\x36";
    struct Case {
        const char* name;
        std::string before; // what comes before a run of three emoji
        size_t firstPageSize;
    } cases[] = {
        {"edge before the run", std::string(20000, 'a'), 20000},
        {"edge in the first pair", std::string(19999, 'a'), 20003},
        {"edge between the pairs", std::string(19998, 'a'), 20002},
        {"edge in the second pair", std::string(19997, 'a'), 20001},
        {"edge between the pairs of the second in the run", std::string(19994, 'a'), 20002},
        {"edge in the third, after two-byte characters", std::string(19990, '\xD6') + "a", 20003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before + emoji + emoji + emoji;
        // Padding to 45000 bytes gives three pages.
        text += std::string(45000 - text.size(), 'b');
        const LocalPage first = ComputeLocalPage(text, PageDirection::First, false, "", "");
        EXPECT_EQ(first.text.size(), c.firstPageSize);
        EXPECT_EQ(first.position, 20000);
        const LocalPage second = ComputeLocalPage(text, PageDirection::Next, true, "", "20000");
        const LocalPage third = ComputeLocalPage(text, PageDirection::Next, true, "", "40000");
        // However the edges move, the three pages joined must give back the text exactly.
        EXPECT_EQ(first.text + second.text + third.text, text);
    }
}

} // namespace
