/*
 * Tests chapter-page parsing with site 1's rules. The helper builds a page with a title,
 * navigation variables and the markers around the text that those rules cut at. The tests check
 * the title split, book id, cleaned text, first and last decisions and resolved links. They also
 * cover the image-chapter helpers and the date format of the image log.
 */
#include "reader/chapter_page.h"
#include "rules/site_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class ChapterPageTest : public ::testing::Test {
protected:
    test::TempHome home;
    // home is declared before site1, so the temporary home exists before ReadChapterRules runs.
    ChapterRules site1 = ReadChapterRules(1);

    // A site-1 chapter page with the given links and text.
    static std::string page(const std::string& prev, const std::string& next,
                            const std::string& text) {
        return "<html><title>"_gbk + "某书-第二章 风起最新章节-看书站"_gbk +
               "</title><script>var preview_page = \"" + prev + "\";var next_page = \"" + next +
               "\";var article_id = \"1234\";var chapter_id = \"2\";</script>"
               "</td></tr></table></td></tr></table>" +
               text + "<!-- 翻页上AD开始 --><div>"_gbk;
    }
    const std::string address = "http://kanshuzhan.localhost:8733/files/1/1234/2.html";
};

// The title tag splits into book title and chapter title. "<br />" becomes CRLF and "&nbsp;" a
// single blank. Relative prev and next links resolve against the directory of the chapter's
// address.
TEST_F(ChapterPageTest, CutsTitlesLinksIdAndCleanText) {
    ChapterPage c =
        ParseChapterPage(page("1.html", "3.html", "第一段<br />&nbsp;第二段"_gbk), site1, address);
    EXPECT_TRUE(c.titleFound);
    EXPECT_EQ(c.title, "某书"_gbk);
    EXPECT_EQ(c.chapterTitle, "第二章 风起"_gbk);
    EXPECT_EQ(c.bookId, "1234");
    EXPECT_EQ(c.content, "第一段\r\n 第二段"_gbk);
    EXPECT_TRUE(c.ok);
    EXPECT_FALSE(c.isImage);
    EXPECT_FALSE(c.isFirst);
    EXPECT_FALSE(c.isLast);
    EXPECT_EQ(c.prevUrl, "http://kanshuzhan.localhost:8733/files/1/1234/1.html");
    EXPECT_EQ(c.nextUrl, "http://kanshuzhan.localhost:8733/files/1/1234/3.html");
}

// An index page in either link, in any case, marks the first or last chapter and empties that
// link. A next link more than 10 bytes longer than the previous one also marks the last chapter.
// "12345678901.html" is exactly 10 bytes longer than "1.html" and still counts as a chapter.
TEST_F(ChapterPageTest, FirstAndLastChapterDecisions) {
    struct Case {
        std::string prev, next;
        bool first, last;
    } cases[] = {
        {"1.html", "3.html", false, false},
        {"index.html", "3.html", true, false},
        {"Index.html", "3.html", true, false},
        {"1.html", "INDEX.html", false, true},
        {"1.html", "12345678901.html", false, false}, // exactly 10 bytes longer
        {"1.html", "123456789012.html", false, true}, // 11 bytes longer
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prev + " | " + c.next);
        ChapterPage p = ParseChapterPage(page(c.prev, c.next, "text"), site1, address);
        EXPECT_EQ(p.isFirst, c.first) << c.prev;
        EXPECT_EQ(p.isLast, c.last) << c.next;
        EXPECT_EQ(p.prevUrl.empty(), c.first) << c.prev;
        EXPECT_EQ(p.nextUrl.empty(), c.last) << c.next;
    }
}

TEST_F(ChapterPageTest, MissingMarkersGiveAFailedReadWithEmptyLinks) {
    // Without markers the read fails with empty text.
    ChapterPage c = ParseChapterPage("<html>nothing here</html>", site1, address);
    EXPECT_FALSE(c.titleFound);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.content, "");
    // An empty next link is not a last chapter: it points at the chapter's own directory.
    EXPECT_EQ(c.nextUrl, "http://kanshuzhan.localhost:8733/files/1/1234/");
    // A one-byte text counts as a failed read even though every marker is present.
    ChapterPage oneByte = ParseChapterPage(page("1.html", "3.html", "x"), site1, address);
    EXPECT_FALSE(oneByte.ok);
}

TEST_F(ChapterPageTest, ImageChaptersGetAbsoluteSources) {
    ChapterPage c =
        ParseChapterPage(page("1.html", "3.html", "<img src=\"/pic/1.gif\" />"), site1, address);
    EXPECT_TRUE(c.isImage);
    EXPECT_EQ(AbsoluteImageSources(c.content, "http://kanshuzhan.localhost:8733"),
              "<img src=\"http://kanshuzhan.localhost:8733/pic/1.gif\" />");
    // The book and chapter titles are joined with "--", followed by two line breaks, then the
    // image and the trailing HTML unchanged.
    EXPECT_EQ(ImageChapterPage("书"_gbk, "章"_gbk, "<img>", "<p>end</p>"),
              "书--章<BR /><BR /><img><p>end</p>"_gbk);
}

TEST(ImageLogDate, LeavesOutTrailingZeroParts) {
    // tm_year counts from 1900 and tm_mon from 0, so 110 and 11 mean 2010 and December.
    std::tm t{};
    t.tm_year = 110;
    t.tm_mon = 11;
    t.tm_mday = 8;
    // Trailing zero parts are dropped, but once the seconds are non-zero, zero hours and minutes
    // are still written.
    struct Case {
        int h, m, s;
        std::string expected;
    } cases[] = {
        {9, 5, 3, "2010年12月8日9时5分3秒"}, {9, 5, 0, "2010年12月8日9时5分"},
        {9, 0, 0, "2010年12月8日9时"},       {0, 0, 0, "2010年12月8日"},
        {0, 0, 7, "2010年12月8日0时0分7秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        t.tm_hour = c.h;
        t.tm_min = c.m;
        t.tm_sec = c.s;
        // The formatter returns GBK, so its result is converted before comparing it with the UTF-8
        // literal.
        EXPECT_EQ(GbkToUtf8(FormatImageLogDate(t)), c.expected);
    }
}

} // namespace
