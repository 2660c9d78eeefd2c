// The demo sites' pages read with the default rules, the way the reader reads them.
#include "demo_site/demo_site_fixture.h"
#include "discover/book_page.h"
#include "net/url.h"
#include "reader/chapter_page.h"
#include "reader/directory.h"
#include "rules/extraction.h"
#include "rules/regex.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_archive.h"
#include "tools/demo_site/site_pages.h"
#include "update/update_signature.h"

#include <set>
#include <vector>

using namespace lanxi;
using namespace lanxi::test;
using namespace lanxi::literals;

namespace {

using DemoSitePages = DemoSiteFixture;

// Builds the GBK heading prefix with its trailing space: chapter 12 gives 第12章 and a space, so a
// check for chapter 1 does not also match chapter 12.
std::string ChapterHeading(int chapter) {
    return Utf8ToGbk("第" + std::to_string(chapter) + "章 ");
}

ChapterPage FetchChapter(const std::string& url, int site) {
    // getUrl is called through the fixture class, so these helpers work outside a test body; the
    // status check is an EXPECT, so parsing still runs after a failed fetch.
    Fetched page = DemoSiteFixture::getUrl(url);
    EXPECT_EQ(page.status, 200) << url;
    return ParseChapterPage(page.body, ReadChapterRules(site), url);
}

// The directory the reader loads for `address` (a chapter or directory, maybe relative).
DirectoryListing FetchDirectory(const std::string& address, int site) {
    DirectoryRules rules = ReadDirectoryRules(site);
    // DirectoryPageAddress turns whatever the reader was handed, a chapter or a directory,
    // relative or absolute, into the site's directory page address.
    std::string url = DirectoryPageAddress(address, site, rules.siteBase);
    Fetched page = DemoSiteFixture::getUrl(url);
    EXPECT_EQ(page.status, 200) << url;
    return ParseDirectoryPage(page.body, rules, url, site);
}

// A picture passes only when it is served as image/gif, starts with the GIF89a signature and ends
// with the trailer byte.
void ExpectGifPicture(const std::string& url) {
    Fetched picture = DemoSiteFixture::getUrl(url);
    EXPECT_EQ(picture.status, 200) << url;
    EXPECT_EQ(Header(picture, "Content-Type"), "image/gif") << url;
    EXPECT_TRUE(StartsWith(picture.body, "GIF89a")) << url;
    EXPECT_EQ(picture.body.back(), ';') << url; // the GIF trailer: the picture is complete
}

TEST_F(DemoSitePages, ChapterPagesGiveTitlesLinksBookIdAndCleanText) {
    // kFirst and kLast say which neighbour address must be missing; kPicture marks a chapter whose
    // content is an image rather than text.
    enum Kind { kMiddle, kFirst, kLast, kPicture };
    struct Case {
        int site;
        std::string path; // relative to the site, as an address box may hold it
        std::string bookTitle, bookId;
        int chapter;
        Kind kind;
    } cases[] = {
        {0, "/Html/Book/1/1234/12340001.shtml", "星河长歌", "1234", 1, kFirst},
        {0, "/Html/Book/1/1234/12341500.Shtml", "星河长歌", "1234", 1500, kMiddle}, // tree form
        {0, "/Html/Book/1/1234/12343200.shtml", "星河长歌", "1234", 3200, kLast},
        {0, "/Html/Book/5/5678/56780003.shtml", "画中山水", "5678", 3, kPicture},
        {0, "/Html/Book/0/789/7890001.shtml", "小镇来信", "789", 1, kFirst},
        {1, "/files/article/html/3/3456/34560001.html", "沧海行舟", "3456", 1, kFirst},
        {1, "/files/article/html/3/3456/34561200.html", "沧海行舟", "3456", 1200, kMiddle},
        {1, "/files/article/html/3/3456/34563050.html", "沧海行舟", "3456", 3050, kLast},
        {1, "/files/article/html/6/6789/67890002.html", "云间画卷", "6789", 2, kPicture},
        {1, "/files/article/html/0/96/960005.html", "灯下旧事", "96", 5, kLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ChapterRules rules = ReadChapterRules(c.site);
        // The path is relative, so it is completed with the site base before fetching.
        std::string url = CompleteSiteAddress(c.path, rules.siteBase);
        Fetched page = getUrl(url);
        ASSERT_EQ(page.status, 200);
        EXPECT_EQ(Header(page, "Content-Type"), "text/html; charset=gbk");
        ChapterPage p = ParseChapterPage(page.body, rules, url);
        // Both checks are ASSERTs because every later check reads fields of a parsed page.
        ASSERT_TRUE(p.titleFound);
        EXPECT_EQ(p.title, Utf8ToGbk(c.bookTitle));
        EXPECT_TRUE(StartsWith(p.chapterTitle, ChapterHeading(c.chapter)));
        EXPECT_EQ(p.bookId, c.bookId);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.isImage, c.kind == kPicture);

        if (c.kind == kPicture) {
            // A picture chapter's content holds img markup; its sources are made absolute and the
            // first src is fetched as a GIF.
            std::string completed = AbsoluteImageSources(p.content, rules.siteBase);
            ExpectGifPicture(ExtractBetween(completed, "<img src=\"", "\""));
        } else {
            // A text chapter's content must carry no markup and no entities.
            EXPECT_FALSE(Contains(p.content, "<")) << GbkToUtf8(p.content);
            EXPECT_FALSE(Contains(p.content, "&")) << GbkToUtf8(p.content);
        }

        EXPECT_EQ(p.isFirst, c.kind == kFirst) << p.prevLink;
        EXPECT_EQ(p.isLast, c.kind == kLast) << p.nextLink;
        // A next link much longer than the previous one would also read as the last chapter.
        EXPECT_LE(p.nextLink.size(), p.prevLink.size() + 10);
        // The previous address is empty exactly for the first chapter, and the next address
        // exactly for the last.
        EXPECT_EQ(p.prevUrl.empty(), c.kind == kFirst);
        EXPECT_EQ(p.nextUrl.empty(), c.kind == kLast);
        // Following each link one step checks by heading number that it leads to the neighbouring
        // chapter.
        if (c.kind != kFirst) {
            ChapterPage prev = FetchChapter(p.prevUrl, c.site);
            EXPECT_TRUE(StartsWith(prev.chapterTitle, ChapterHeading(c.chapter - 1)));
        }
        if (c.kind != kLast) {
            ChapterPage next = FetchChapter(p.nextUrl, c.site);
            EXPECT_TRUE(StartsWith(next.chapterTitle, ChapterHeading(c.chapter + 1)));
        }
    }
}

TEST_F(DemoSitePages, FinishedBooksWalkFromFirstToLastChapterAndBack) {
    struct Case {
        int site;
        std::string firstChapter;
        int chapters;
    } cases[] = {
        {0, "/Html/Book/2/2445/24450001.shtml", 12},
        {1, "/files/article/html/4/4321/43210001.html", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstChapter);
        std::string url = CompleteSiteAddress(c.firstChapter, Base(c.site));
        // forward counts the pages seen, starting at 1 for the first, so a 12-chapter book ends at
        // 12; ASSERT_LE stops a walk that never reaches a page marked last.
        int forward = 1;
        for (ChapterPage p = FetchChapter(url, c.site); !p.isLast; p = FetchChapter(url, c.site)) {
            url = p.nextUrl;
            ASSERT_LE(++forward, c.chapters);
        }
        EXPECT_EQ(forward, c.chapters);
        int backward = 1;
        // The walk back starts from the last page's address, where the forward loop left url.
        for (ChapterPage p = FetchChapter(url, c.site); !p.isFirst; p = FetchChapter(url, c.site)) {
            url = p.prevUrl;
            ASSERT_LE(++backward, c.chapters);
        }
        EXPECT_EQ(backward, c.chapters);
        // Back at the first chapter, the address reached through the previous links must equal the
        // base plus the path that was opened.
        EXPECT_EQ(url, Base(c.site) + c.firstChapter);
    }
}

TEST_F(DemoSitePages, DirectoriesListEveryChapterWithWorkingAddresses) {
    struct Case {
        int site;
        std::string path; // what the reader is handed
        int chapters;
    } cases[] = {
        {0, "/Html/Book/1/1234/index.shtml", 3200},
        {0, "/Html/Book/2/2445/24450005.shtml", 12}, // a chapter: the reader asks for index
        {1, "/files/article/html/3/3456/", 3050},
        {1, "/files/article/html/4/4321/index.html", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DirectoryListing listing = FetchDirectory(c.path, c.site);
        // The listing must hold exactly the book's chapter count before its first and last entries
        // are used.
        ASSERT_EQ(listing.entries.size(), static_cast<size_t>(c.chapters));
        const DirectoryEntry& first = listing.entries.front();
        EXPECT_TRUE(StartsWith(first.title, ChapterHeading(1)));

        // The title the directory lists must equal the heading on the chapter page it links to.
        EXPECT_EQ(FetchChapter(first.url, c.site).chapterTitle, first.title);
        // The tree opens a chapter from its number and the site's suffix.
        std::string treeUrl = ChapterAddressFromTemplate(listing.chapterTemplate, first.number);
        EXPECT_EQ(FetchChapter(treeUrl, c.site).chapterTitle, first.title);
        ChapterPage last = FetchChapter(listing.entries.back().url, c.site);
        EXPECT_EQ(last.chapterTitle, listing.entries.back().title);
        EXPECT_TRUE(last.isLast);
        // The last chapter's next link names the index, in either case of letters.
        EXPECT_TRUE(ContainsIgnoringCase(last.nextLink, "index"));
    }
}

TEST_F(DemoSitePages, BookPagesGiveEveryFieldCoverAndNewestChapter) {
    struct Case {
        int site;
        std::string id, title;
        bool realCover;
    } cases[] = {
        {0, "1234", "星河长歌", true},  {0, "2445", "竹林听雨", false},
        {0, "789", "小镇来信", false},  {1, "3456", "沧海行舟", true},
        {1, "4321", "雪夜归人", false}, {1, "96", "灯下旧事", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BookPageAddress book = BookPageUrl(c.id, std::to_string(c.site), true);
        Fetched fetched = getUrl(book.url);
        ASSERT_EQ(fetched.status, 200);
        // The book page is first cut down to its main block, and each field is then cut from that
        // block rather than from the whole page.
        std::string page = Cut(fetched.body, Rule("书页采集", "初级内容", c.site));
        ASSERT_FALSE(page.empty());
        // Every one of these fields must give a non-empty cut for each book.
        for (const char* key : {"书名", "类别", "作者", "更新日期", "状态", "图片", "最新url"}) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(Cut(page, Rule("书页采集", key, c.site)).empty()) << key;
        }
        EXPECT_EQ(Cut(page, Rule("书页采集", "书名", c.site)), Utf8ToGbk(c.title));
        // The introduction goes through the HTML filter, which must leave no tags.
        std::string introduction = ApplyHtmlFilter(Cut(page, Rule("书页采集", "书籍介绍", c.site)));
        EXPECT_FALSE(introduction.empty());
        EXPECT_FALSE(Contains(introduction, "<")) << GbkToUtf8(introduction);

        std::string newestUrl = Cut(page, Rule("书页采集", "最新url", c.site));
        // The newest-chapter rule holds a <%url%> placeholder; filling it with the newest address
        // picks out the title at that link.
        std::string newestTitle =
            Cut(page, ReplaceAll(Rule("书页采集", "最新章节", c.site), "<%url%>", newestUrl));
        EXPECT_EQ(UrlLastSegment(newestUrl, 1), c.id);
        // The newest chapter, opened from the book page's address, must carry the same title and
        // be the book's last chapter.
        ChapterPage newest = FetchChapter(CompleteSiteAddress(newestUrl, book.siteBase), c.site);
        EXPECT_EQ(newest.chapterTitle, newestTitle);
        EXPECT_TRUE(newest.isLast);
        EXPECT_TRUE(ContainsIgnoringCase(newest.nextLink, "index"));

        // The newest chapter's address without its file name must lead to a directory that is not
        // empty.
        EXPECT_FALSE(FetchDirectory(UrlDirectory(newestUrl), c.site).entries.empty());

        std::string cover = Cut(page, Rule("书页采集", "图片", c.site));
        // noimg.gif marks a book without its own cover; either way the cover address must serve a
        // complete GIF.
        EXPECT_EQ(ContainsIgnoringCase(cover, "noimg.gif"), !c.realCover) << cover;
        ExpectGifPicture(CompleteSiteAddress(cover, book.siteBase));
    }
}

TEST_F(DemoSitePages, ScrapingABookPageFillsEveryField) {
    struct Case {
        int site;
        std::string id;
        std::string address; // as a caller hands it over: relative or absolute
        std::string bookDirectory;
        const char* chapterSuffix;
    } cases[] = {
        {0, "1234", "/Book/1234/Index.aspx", "/Html/Book/1/1234/", ".shtml"},
        {0, "2445", "", "/Html/Book/2/2445/", ".shtml"},
        {1, "3456", "/bookinfo/3/3456.html", "/files/article/html/3/3456/", ".html"},
        {1, "4321", "", "/files/article/html/4/4321/", ".html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const demo::Book& book = *demo::FindBook(c.site, c.id);
        const std::string base = Base(c.site);
        const std::string bookPage = BookPageUrl(c.id, std::to_string(c.site), true).url;
        // An empty address in a case means the book page's absolute address is handed over
        // instead.
        const BookPageResult scraped =
            ScrapeBookPage(c.address.empty() ? bookPage : c.address, c.site);
        ASSERT_EQ(scraped.error, HttpError::None);
        // A relative address is reported completed with the site base, and an absolute one
        // unchanged.
        EXPECT_EQ(scraped.address, c.address.empty() ? bookPage : base + c.address);

        const BookInfo& b = scraped.book;
        // The expected newest address joins the book directory, the last chapter's file number and
        // the site's suffix.
        const std::string newest =
            c.bookDirectory + std::to_string(demo::ChapterFileNumber(book, book.chapterCount)) +
            c.chapterSuffix;
        EXPECT_EQ(b.bookId, c.id);
        EXPECT_EQ(b.title, Utf8ToGbk(book.title));
        EXPECT_EQ(b.author, Utf8ToGbk(book.author));
        EXPECT_EQ(b.category, Utf8ToGbk(demo::CategoryName(book.category)));
        EXPECT_EQ(b.status, Utf8ToGbk(demo::StatusText(book)));
        EXPECT_EQ(b.updateDate, demo::UpdateDate(book));
        EXPECT_EQ(b.newestChapterTitle, Utf8ToGbk(demo::ChapterTitle(book, book.chapterCount)));
        EXPECT_EQ(b.newestChapterUrl, newest);
        // directoryUrl stays relative to the site, while coverUrl is absolute.
        EXPECT_EQ(b.directoryUrl, c.bookDirectory);
        EXPECT_EQ(b.bookPageUrl, bookPage);
        EXPECT_EQ(b.coverUrl, base + demo::CoverPath(book));
        EXPECT_EQ(ContainsIgnoringCase(b.coverUrl, "noimg.gif"), !book.hasCover);
        const std::vector<std::string> paragraphs = demo::Introduction(book);
        // The introduction opens with the title in 《》 and closes with the catalogue's last
        // paragraph, indented four spaces and ended by CRLF.
        EXPECT_TRUE(StartsWith(b.introduction, Utf8ToGbk("    《" + book.title + "》讲的是")))
            << GbkToUtf8(b.introduction);
        EXPECT_TRUE(EndsWith(b.introduction, Utf8ToGbk("    " + paragraphs.back() + "\r\n")))
            << GbkToUtf8(b.introduction);
        EXPECT_FALSE(Contains(b.introduction, "<")) << GbkToUtf8(b.introduction);
        EXPECT_FALSE(Contains(b.introduction, "&")) << GbkToUtf8(b.introduction);
        // The chapter fields stay empty when a book page is scraped.
        EXPECT_EQ(b.chapterTitle, "");
        EXPECT_EQ(b.chapterUrl, "");

        // The addresses lead where the book window sends the reader.
        EXPECT_EQ(FetchChapter(CompleteSiteAddress(b.newestChapterUrl, base), c.site).chapterTitle,
                  b.newestChapterTitle);
        // The directory must list as many chapters as the catalogue gives the book.
        EXPECT_EQ(FetchDirectory(b.directoryUrl, c.site).entries.size(),
                  static_cast<size_t>(book.chapterCount));
        ExpectGifPicture(b.coverUrl);
    }
}

std::string SearchUrl(int site, const char* templateKey, const std::string& keyword, int page) {
    std::string path = Rule("搜索书籍", templateKey, site);
    // Whether the template is paged is checked before the placeholders are replaced, because
    // replacing removes <%页码%>; for a template without it, page 2 appends &page=2.
    bool paged = Contains(path, "<%页码%>"_gbk);
    // The keyword is converted to GBK before it is encoded, so the query carries GBK bytes.
    path = ReplaceAll(path, "<%关键词%>"_gbk, EncodeKeyword(Utf8ToGbk(keyword)));
    path = ReplaceAll(path, "<%页码%>"_gbk, std::to_string(page));
    // Site 0's templates carry no page number; the demo site takes one all the same.
    return Base(site) + path + (paged ? "" : "&page=" + std::to_string(page));
}

// The page as the reader's search normalises it for the site.
std::string NormalisedSearchPage(const std::string& page, int site) {
    // Site 1 matches against text with blanks removed, and every other site against text with line
    // breaks removed.
    return site == 1 ? WithoutBlanks(page) : WithoutLineBreaks(page);
}

TEST_F(DemoSitePages, SearchesFindRowsOverTwoPages) {
    struct Case {
        int site;
        const char* templateKey;
        std::string keyword;
        int matchedGroup; // the row group that holds the title or the author
    } cases[] = {
        {0, "标题搜索", "传", 2},
        {0, "作者搜索", "青云客", 3},
        {1, "标题搜索", "传", 2},
        {1, "作者搜索", "听潮生", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.site) + " " + c.keyword);
        std::string rowPattern = Rule("搜索书籍", "搜索规则", c.site);
        std::string pagingPattern = Rule("搜索书籍", "搜索分页", c.site);
        // Site 1's paging pattern loses its blanks like its text, so the two still line up.
        if (c.site == 1) {
            pagingPattern = WithoutBlanks(pagingPattern);
        }
        // seen spans both pages, so a row repeated on page 2 is caught.
        std::set<std::string> seen;
        for (int pageNumber = 1; pageNumber <= 2; ++pageNumber) {
            SCOPED_TRACE("page " + std::to_string(pageNumber));
            Fetched page = getUrl(SearchUrl(c.site, c.templateKey, c.keyword, pageNumber));
            ASSERT_EQ(page.status, 200);
            // Site 1's reader takes any answer holding <h1> for a single book's page.
            EXPECT_FALSE(ContainsIgnoringCase(page.body, "<h1>"));
            std::string text = NormalisedSearchPage(page.body, c.site);
            std::vector<RegexMatch> rows = findAll(rowPattern, text);
            ASSERT_FALSE(rows.empty()) << pageNumber;
            for (const RegexMatch& row : rows) {
                // Each row's matched group must hold the keyword, and its link in group 1 must not
                // have been seen before.
                EXPECT_TRUE(Contains(group(row, c.matchedGroup), Utf8ToGbk(c.keyword)));
                EXPECT_TRUE(seen.insert(group(row, 1)).second) << "row repeated on a later page";
            }
            std::vector<RegexMatch> paging = findAll(pagingPattern, text);
            ASSERT_FALSE(paging.empty());
            // Group 1 of the paging match is the current page and group 2 the page count, which is
            // two here.
            EXPECT_EQ(group(paging.front(), 1), std::to_string(pageNumber));
            EXPECT_EQ(group(paging.front(), 2), "2");
            // The first row's link must open on the site.
            EXPECT_EQ(getUrl(Base(c.site) + group(rows.front(), 1)).status, 200);
            if (c.site == 1) {
                // On site 1, group 3 of a row leads to the book's directory.
                EXPECT_FALSE(FetchDirectory(group(rows.front(), 3), c.site).entries.empty());
            }
        }
    }
}

TEST_F(DemoSitePages, SiteOneAnswersASingleTitleHitWithTheBookPage) {
    struct Case {
        int site;
        std::string title;
        bool bookPage;
        size_t rows;
    } cases[] = {
        {1, "雪夜归人", true, 0},
        {0, "竹林听雨", false, 1}, // the default site lists its single hit
        {1, "无此书名", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Fetched page = getUrl(SearchUrl(c.site, "标题搜索", c.title, 1));
        ASSERT_EQ(page.status, 200);
        // Site 1 answers a single title hit with the book page itself, marked by <h1>; site 0
        // keeps a one-row list, and a title with no hit gets neither.
        EXPECT_EQ(ContainsIgnoringCase(page.body, "<h1>"), c.bookPage);
        if (c.bookPage) {
            std::string info = Cut(page.body, Rule("书页采集", "初级内容", c.site));
            EXPECT_EQ(Cut(info, Rule("书页采集", "书名", c.site)), Utf8ToGbk(c.title));
        }
        std::string text = NormalisedSearchPage(page.body, c.site);
        // The row count shows the difference: the book page and the empty result match no rows,
        // while site 0's single hit matches one.
        EXPECT_EQ(findAll(Rule("搜索书籍", "搜索规则", c.site), text).size(), c.rows);
    }
}

TEST_F(DemoSitePages, CategoryListingsRunOverThreePages) {
    struct Case {
        int site;
        int category;
    } cases[] = {{0, 0}, {0, 1}, {0, 3}, {0, 7}, {0, 9}, {0, 12}, {0, 17}, {0, 25}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.site) + " " + std::to_string(c.category));
        std::set<std::string> seen;
        for (int pageNumber = 1; pageNumber <= 3; ++pageNumber) {
            SCOPED_TRACE("page " + std::to_string(pageNumber));
            std::string path = Rule("分类采集", "分页地址", c.site);
            // The page address template is filled with the category and page numbers.
            path = ReplaceAll(path, "<%分类%>"_gbk, std::to_string(c.category));
            path = ReplaceAll(path, "<%页码%>"_gbk, std::to_string(pageNumber));
            Fetched page = getUrl(Base(c.site) + path);
            ASSERT_EQ(page.status, 200);
            std::string cut =
                Cut(WithoutLineBreaks(page.body), Rule("分类采集", "初级内容", c.site));
            std::vector<RegexMatch> rows = findAll(Rule("分类采集", "分类规则", c.site), cut);
            ASSERT_FALSE(rows.empty()) << pageNumber;
            for (const RegexMatch& row : rows) {
                EXPECT_TRUE(seen.insert(group(row, 1)).second) << "row repeated on a later page";
            }
            std::vector<RegexMatch> paging = findAll(Rule("分类采集", "分页规则", c.site), cut);
            ASSERT_FALSE(paging.empty());
            EXPECT_EQ(group(paging.front(), 1), std::to_string(pageNumber));
            // Every listing here spans three pages, so each page reports a page count of 3.
            EXPECT_EQ(group(paging.front(), 2), "3");
            if (pageNumber == 1) {
                // Only on the first page are the first row's links in groups 1 and 3 opened.
                EXPECT_EQ(getUrl(Base(c.site) + group(rows.front(), 1)).status, 200);
                EXPECT_EQ(getUrl(Base(c.site) + group(rows.front(), 3)).status, 200);
            }
        }
    }
}

TEST_F(DemoSitePages, MakerPagesCarryTheUpdateAndAnnouncementBlocks) {
    Fetched update = get("lanxi.localhost", "/update.html");
    ASSERT_EQ(update.status, 200);
    // The update block lies between the start and end markers, and each of its fields ends with
    // @@@.
    std::string block = ExtractBetween(update.body, "////开始"_gbk, "////结束"_gbk);
    // 2.41 is the version announced when the site runs with default options.
    EXPECT_EQ(ExtractBetween(block, "最新版="_gbk, "@@@"), "2.41");
    for (const char* key : {"下载地址=", "下载方式=", "更新说明=", "强制更新="}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ExtractBetween(block, Utf8ToGbk(key), "@@@").empty()) << key;
    }
    EXPECT_EQ(ExtractBetween(block, "下载方式="_gbk, "@@@"), "打开网页"_gbk);

    Fetched notice = get("lanxi.localhost", "/notice.html");
    ASSERT_EQ(notice.status, 200);
    std::string announcement =
        ExtractBetween(notice.body, "========公告开始"_gbk, "公告结束========"_gbk);
    std::string lines = ApplyHtmlFilter(ExtractBetween(announcement, "公告内容="_gbk, "@@@"));
    // The announcement holds two lines separated by |.
    EXPECT_EQ(gbk::split(lines, "|").size(), 2u);
    EXPECT_FALSE(ApplyHtmlFilter(ExtractBetween(announcement, "状态内容="_gbk, "@@@")).empty());

    // The addresses the reader's help and failure texts name.
    for (const char* path : {"/", "/bug.html", "/download.html"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get("lanxi.localhost", path).status, 200) << path;
    }
}

TEST(DemoSiteOptions, UpdatePageAnnouncesTheConfiguredVersion) {
    // The options are brace-built from the single value 2.5, which the update page must then
    // announce.
    demo::DemoSite site({"2.5"});
    ASSERT_TRUE(site.start());
    httplib::Client client("127.0.0.1", site.port());
    httplib::Result update = client.Get("/update.html", {{"Host", "lanxi.localhost"}});
    ASSERT_TRUE(update);
    std::string block = ExtractBetween(update->body, "////开始"_gbk, "////结束"_gbk);
    EXPECT_EQ(ExtractBetween(block, "最新版="_gbk, "@@@"), "2.5");
}

TEST(DemoSiteOptions, ANewerVersionOffersTheSignedArchive) {
    struct Case {
        const char* version;
        const char* mode;
        bool offered;
        const char* address;
    } cases[] = {
        {"2.41", "下载文件", false, "http://lanxi.localhost/download.html"},
        {"2.5", "打开网页", true, "http://lanxi.localhost/download.html"},
        {"2.5", "下载文件", true, "http://lanxi.localhost/update.zip"},
    };
    // Each case starts its own site with its own announced version and download mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.mode);
        demo::DemoOptions options;
        options.announcedVersion = c.version;
        options.downloadMode = c.mode;
        demo::DemoSite site(options);
        ASSERT_TRUE(site.start());
        httplib::Client client("127.0.0.1", site.port());
        httplib::Result update = client.Get("/update.html", {{"Host", "lanxi.localhost"}});
        ASSERT_TRUE(update);
        const std::string block = ExtractBetween(update->body, "////开始"_gbk, "////结束"_gbk);
        EXPECT_EQ(ExtractBetween(block, "下载方式="_gbk, "@@@"), Utf8ToGbk(c.mode));
        // Opening a web page keeps the download page's address, while downloading a file points at
        // the archive.
        EXPECT_EQ(ExtractBetween(block, "下载地址="_gbk, "@@@"), c.address);
        const std::string signature = ExtractBetween(block, "签名="_gbk, "@@@");
        httplib::Result archive = client.Get("/update.zip", {{"Host", "lanxi.localhost"}});
        ASSERT_TRUE(archive);
        // When the announced version is 2.41, no signature is given and the archive answers 404,
        // so the remaining checks are skipped.
        if (!c.offered) {
            EXPECT_EQ(signature, "");
            EXPECT_EQ(archive->status, 404);
            continue;
        }
        EXPECT_EQ(archive->status, 200);
        EXPECT_EQ(archive->body, demo::DemoUpdateArchive(c.version));
        // The archive must be the one built for the announced version and verify against the demo
        // public key with the block's signature.
        EXPECT_TRUE(VerifyUpdateArchive(archive->body, signature, demo::DemoUpdatePublicKey()));
    }
}

TEST_F(DemoSitePages, TwinsServeTheSamePagesInUtf8NamingTheirCharset) {
    struct Case {
        std::string host, path, contentType, declaration, text;
    } cases[] = {
        {"utf8.kanshuzhan.localhost", "/files/article/html/3/3456/34560002.html",
         "text/html; charset=utf-8", "content=\"text/html; charset=utf-8\"",
         "石上刻着𠀀与𪚥两个字，旁边画了一个😀。"},
        {"utf8.kanshuzhan.localhost", "/files/article/html/0/96/", "text/html",
         "<meta charset=\"utf-8\" />", "第5章 𪚥"},
        {"utf8.kanshuzhan.localhost", "/bookinfo/4/4321.html", "text/html; charset=utf-8",
         "charset=utf-8", "作&nbsp;&nbsp;&nbsp; 者：北辰𪚥</td>"},
        {"utf8.kanshuzhan.localhost",
         "/modules/article/search.php?searchtype=articlename&searchkey=%F0%A0%80%80",
         "text/html; charset=utf-8", "charset=utf-8", ">灯下𠀀旧事</a>"},
        {"utf8.rdzw.localhost", "/Book/ShowBookList.aspx?tclassid=3&page=1",
         "text/html; charset=utf-8", "charset=utf-8", "星河𠀀长歌"},
        {"utf8.rdzw.localhost", "/Html/Book/2/2445/24450001.shtml", "text/html; charset=utf-8",
         "charset=utf-8", "竹林😀听雨"},
    };
    // Each twin host must serve valid UTF-8, declare its charset within the first 200 bytes and
    // hold the expected text, including characters outside the Basic Multilingual Plane.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + c.path);
        const Fetched page = get(c.host, c.path);
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(Header(page, "Content-Type"), c.contentType);
        EXPECT_TRUE(IsValidUtf8(page.body));
        EXPECT_TRUE(Contains(page.body.substr(0, 200), c.declaration));
        EXPECT_TRUE(Contains(page.body, c.text)) << page.body.substr(0, 2000);
    }
}

TEST_F(DemoSitePages, UnknownAddressesAnswerNotFound) {
    struct Case {
        std::string host, path;
    } cases[] = {
        {"elsewhere.localhost", "/"},
        {"rdzw.localhost", "/no/such/page.html"},
        {"rdzw.localhost", "/Book/9999/Index.aspx"},
        {"rdzw.localhost", "/Html/Book/2/1234/12340001.shtml"}, // wrong <%id1%>
        {"rdzw.localhost", "/Html/Book/1/1234/12349999.shtml"}, // past the last chapter
        {"kanshuzhan.localhost", "/bookinfo/0/3456.html"},
        {"kanshuzhan.localhost", "/files/article/html/6/6789/67890003.gif"},
        {"lanxi.localhost", "/Book/1234/Index.aspx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + c.path);
        Fetched page = get(c.host, c.path);
        EXPECT_EQ(page.status, 404) << c.host << c.path;
        // Each unknown host, path, book or chapter must answer 404 with 404 in the body.
        EXPECT_TRUE(Contains(page.body, "404")) << c.host << c.path;
    }
}

} // namespace
