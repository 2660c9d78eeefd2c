/*
 * Tests ParseBookPage on a hand-built page with rules shaped like site 1's. Each key is a start
 * and an end joined by a bar, and fields are cut only from the part of the page that contentPair
 * marks out. The book id, directory and book-page address are derived from the newest chapter
 * link. The last test reads real rules from the site files in a temporary home and checks that
 * ParseBookPage fills the book-page address the same way BookPageUrl does.
 */
#include "discover/book_page.h"
#include "rules/site_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

const std::string kBase = "http://kanshuzhan.localhost:8733";

// Rules shaped like site 1's, written out so that each test can change one key.
BookPageRules siteOneRules() {
    BookPageRules r;
    r.siteBase = kBase;
    // Only the block between these markers is searched, so the site name's <h1> before it and the
    // ad image after it are skipped.
    r.contentPair = "<td class=\"info\">|<!-- info end -->";
    r.titleKey = "<h1>|</h1>";
    r.categoryKey = "类别："_gbk + "|</td>";
    r.authorKey = "作者："_gbk + "|</td>";
    r.updateDateKey = "最后更新："_gbk + "|</td>";
    r.statusKey = "文章状态："_gbk + "|</td>";
    r.coverKey = "<img src=\"|\"";
    r.newestUrlKey = "最新章节：</span><a href=\"|\">"_gbk;
    // <%url%> is replaced with the newest link that was found, which ties the title to that link.
    r.newestTitleKey = "<a href=\"<%url%>\">|</a><br />";
    r.introductionPair = "<span class=\"intro\">|<p>";
    // For "/files/article/html/4/4321/43210015.html", id is 4321 and id1 is 4, which gives
    // "/bookinfo/4/4321.html" after siteBase.
    r.bookPagePattern = "/bookinfo/<%id1%>/<%id%>.html";
    // Filter entries are "from%&to" joined by bars; test CutsEvery shows that <br /> becomes CRLF
    // and &nbsp; becomes a space.
    r.htmlFilter = "<br />%&#换行|&nbsp;%& "_gbk;
    return r;
}

// A book page: `newest` is the newest chapter's link, `cover` the picture's source.
std::string bookPage(const std::string& newest, const std::string& cover) {
    // The "/other.html" link also ends in "</a><br />" and comes before the newest link, so a
    // title key not tied to the address would match it first.
    return "<h1>站名</h1><td class=\"info\"><h1>雪夜归人</h1>"
           "<td>类别：武侠</td><td>作者：北辰</td><td>文章状态：已完成</td>"
           "<td>最后更新：2024-10-06</td><img src=\""_gbk +
           cover +
           "\" /><a href=\"/other.html\">返回书页</a><br />"
           "<span>最新章节：</span><a href=\""_gbk +
           newest +
           "\">第十五章 归来</a><br />"
           "<span class=\"intro\">&nbsp;&nbsp;第一段<br />第二段<br /><p>"
           "<!-- info end --><img src=\"/ad.gif\" />"_gbk;
}

TEST(BookPage, CutsEveryFieldFromTheInformationPart) {
    const BookInfo b = ParseBookPage(
        bookPage("/files/article/html/4/4321/43210015.html", "/images/4321s.gif"), siteOneRules());
    EXPECT_EQ(b.title, "雪夜归人"_gbk); // not the site name in front of the part
    EXPECT_EQ(b.category, "武侠"_gbk);
    EXPECT_EQ(b.author, "北辰"_gbk);
    EXPECT_EQ(b.status, "已完成"_gbk);
    EXPECT_EQ(b.updateDate, "2024-10-06");
    EXPECT_EQ(b.newestChapterUrl, "/files/article/html/4/4321/43210015.html");
    EXPECT_EQ(b.newestChapterTitle, "第十五章 归来"_gbk);
    // The two &nbsp; become two spaces, each <br /> becomes a CRLF, and the text stops at <p>.
    EXPECT_EQ(b.introduction, "  第一段\r\n第二段\r\n"_gbk);
    EXPECT_EQ(b.coverUrl, kBase + "/images/4321s.gif");
    // The directory is the newest link cut after its last slash.
    EXPECT_EQ(b.directoryUrl, "/files/article/html/4/4321/");
    EXPECT_EQ(b.bookId, "4321");
    EXPECT_EQ(b.bookPageUrl, kBase + "/bookinfo/4/4321.html");
    // Chapter fields are left empty when a book page is parsed.
    EXPECT_EQ(b.chapterTitle, "");
    EXPECT_EQ(b.chapterUrl, "");
}

TEST(BookPage, TheNewestChapterGivesBookIdDirectoryAndInformationAddress) {
    struct Case {
        std::string newest, bookId, directory, bookPage;
    } cases[] = {
        {"/files/article/html/1/12345/123450001.html", "12345", "/files/article/html/1/12345/",
         kBase + "/bookinfo/1/12345.html"},
        {"/files/article/html/0/123/1230001.html", "123", "/files/article/html/0/123/",
         kBase + "/bookinfo/0/123.html"},
        {"http://other.localhost/2/2445/894735.html", "2445", "http://other.localhost/2/2445/",
         kBase + "/bookinfo/2/2445.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newest);
        const BookInfo b = ParseBookPage(bookPage(c.newest, "/c.gif"), siteOneRules());
        EXPECT_EQ(b.newestChapterUrl, c.newest);
        EXPECT_EQ(b.bookId, c.bookId);
        EXPECT_EQ(b.directoryUrl, c.directory);
        EXPECT_EQ(b.bookPageUrl, c.bookPage);
    }
}

// Relative covers get siteBase in front, http and https covers stay as they are, and an empty
// cover leaves siteBase alone.
TEST(BookPage, OnlyACoverWithoutSchemeGetsTheSiteAddress) {
    struct Case {
        std::string cover, expected;
    } cases[] = {
        {"/files/article/image/4/4321/4321s.gif", kBase + "/files/article/image/4/4321/4321s.gif"},
        {"http://img.localhost/a.gif", "http://img.localhost/a.gif"},
        {"https://img.localhost/a.gif", "https://img.localhost/a.gif"},
        {"", kBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        EXPECT_EQ(ParseBookPage(bookPage("/1/1/1.html", c.cover), siteOneRules()).coverUrl,
                  c.expected);
    }
}

TEST(BookPage, TheNewestTitleIsTheOneBesideTheNewestLink) {
    BookPageRules rules = siteOneRules();
    // A key that would stop at the first link of the page without the address in it.
    rules.newestTitleKey = "<a href=\"<%url%>\">|</a>";
    const BookInfo b = ParseBookPage(bookPage("/9/9/99.html", "/c.gif"), rules);
    EXPECT_EQ(b.newestChapterTitle, "第十五章 归来"_gbk);
}

// A key without a bar is taken as literal text, but an introduction pair without one gives
// nothing, and a content pair without one makes the whole page searched.
TEST(BookPage, AKeyWithoutABarIsTheFieldsOwnText) {
    struct Case {
        const char* name;
        void (*change)(BookPageRules&);
        std::string BookInfo::*field;
        std::string expected;
    } cases[] = {
        {"category given as text", [](BookPageRules& r) { r.categoryKey = "玄幻"_gbk; },
         &BookInfo::category, "玄幻"_gbk},
        {"status key absent", [](BookPageRules& r) { r.statusKey = ""; }, &BookInfo::status, ""},
        {"three parts use the first two", [](BookPageRules& r) { r.titleKey = "<h1>|</h1>|x"; },
         &BookInfo::title, "雪夜归人"_gbk},
        {"introduction without a bar", [](BookPageRules& r) { r.introductionPair = "简介"_gbk; },
         &BookInfo::introduction, ""},
        {"the whole page without a content pair", [](BookPageRules& r) { r.contentPair = "x"; },
         &BookInfo::title, "站名"_gbk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookPageRules rules = siteOneRules();
        c.change(rules);
        const BookInfo b = ParseBookPage(bookPage("/1/1/1.html", "/c.gif"), rules);
        EXPECT_EQ(b.*c.field, c.expected);
    }
}

// With nothing to cut, every field is empty except the cover, which falls back to siteBase.
TEST(BookPage, AnEmptyPageGivesEmptyFields) {
    const BookInfo b = ParseBookPage("", siteOneRules());
    for (const std::string* field :
         {&b.bookId, &b.title, &b.author, &b.category, &b.status, &b.updateDate,
          &b.newestChapterTitle, &b.newestChapterUrl, &b.directoryUrl, &b.introduction}) {
        EXPECT_EQ(*field, "");
    }
    EXPECT_EQ(b.coverUrl, kBase); // a site-only address, which decodes as no picture
}

TEST(BookPage, RulesComeFromTheSiteFileAndFillTheAddressAsBookPageUrlDoes) {
    // The temporary home supplies the site files that ReadBookPageRules and ReadRule read.
    test::TempHome home;
    for (int site : {0, 1}) {
        SCOPED_TRACE("site " + std::to_string(site));
        const BookPageRules rules = ReadBookPageRules(site);
        const std::string afterReading = SiteBaseAddress(); // not site 0's, whose list is read too
        const std::string base = ReadRule("普通信息"_gbk, "网站地址"_gbk, "", site);
        EXPECT_EQ(rules.siteBase, base);
        EXPECT_EQ(afterReading, base);
        // The HTML filter is read from site 0's file for every site.
        EXPECT_EQ(rules.htmlFilter, ReadRule("普通信息"_gbk, "HTML", "", 0));
        EXPECT_EQ(rules.newestTitleKey, ReadRule("书页采集"_gbk, "最新章节"_gbk, "", site));
        for (const char* id : {"12345", "123"}) {
            SCOPED_TRACE(id);
            BookPageRules withUrl = rules;
            // A barless key is literal text, so on an empty page this becomes the newest link, and
            // the id comes from its second-to-last folder.
            withUrl.newestUrlKey = std::string("/x/") + id + "/1.html";
            EXPECT_EQ(ParseBookPage("", withUrl).bookPageUrl,
                      BookPageUrl(id, std::to_string(site), true).url);
        }
    }
}

} // namespace
