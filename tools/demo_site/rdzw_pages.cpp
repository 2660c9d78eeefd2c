// The default site ("RD中文网"): ASP.NET-style addresses, chapters under
// /Html/Book/<%id1%>/<%id%>/ as .shtml files, pages shaped as site 0's default rules expect.
#include "tools/demo_site/site_pages.h"

namespace lanxi::demo {

namespace {

// The folder that holds a book's directory and chapter files: the id's prefix, then the id, then a
// trailing slash so a file name can be appended directly. BookFile checks the same prefix through
// BookAt when such an address comes back.
std::string BookDirectory(const Book& book) {
    return "/Html/Book/" + IdPrefix(book.id) + "/" + book.id + "/";
}

// The book's information page. CatalogueHome receives this function as a pointer, so its signature
// must stay std::string(const Book&).
std::string BookPagePath(const Book& book) {
    return "/Book/" + book.id + "/Index.aspx";
}

// The name comes from ChapterFileNumber, not from the chapter's position, and it is relative, so
// links built from it resolve only inside BookDirectory. ChapterOfFile maps such a name back to a
// chapter.
std::string ChapterFile(const Book& book, int chapter) {
    return std::to_string(ChapterFileNumber(book, chapter)) + ".shtml";
}

// Root-relative address of the last chapter, taken as the one numbered chapterCount.
std::string NewestChapterPath(const Book& book) {
    return BookDirectory(book) + ChapterFile(book, book.chapterCount);
}

// SearchClass=0 is the value Search treats as an author search. The author is put into the site's
// charset before percent-encoding, so GBK sites carry GBK bytes in the link and UTF-8 twins carry
// UTF-8 bytes.
std::string AuthorSearchPath(const Book& book) {
    return "/Book/Search.aspx?SearchClass=0&SearchKey=" +
           PercentEncode(SiteBytes(book.site, book.author));
}

// Builds the chapter in UTF-8 and lets SiteHtml convert it. prev and next appear both in the
// script variables and in the page bar, so a rule reading either one gets the same relative file
// name. chapter_id carries the file number, not the chapter position.
Page Chapter(const PageRequest& request, const Book& book, int chapter) {
    // Like the real site, the first and last chapters link back to the index.
    std::string prev = chapter == 1 ? "index.shtml" : ChapterFile(book, chapter - 1);
    std::string next =
        chapter == book.chapterCount ? "index.shtml" : ChapterFile(book, chapter + 1);
    std::string title = ChapterTitle(book, chapter);
    // Passed to ChapterBodyHtml as extras, so it sits in front of the text; ChapterBodyHtml leaves
    // it out for the picture chapter.
    std::string notice = "<img src=\"/images/front.gif\" id=\"frontimage\" />";
    // Echoes the request's Host header, so the notice names whatever host the client addressed.
    std::string tail = "读好书,请记住RD中文网唯一地址(http://" + request.hostHeader + ")";
    std::string p;
    Line(p, {Head(book.site)});
    Line(p, {"<title>", book.title, "最新章节， ", title, "- RD中文网</title>"});
    Line(p, {"<script type=\"text/javascript\">var prevpage=\"", prev, "\";var nextpage=\"", next,
             "\";var gotobook=\"/Book/", book.id, "/Index.aspx\";var chapter_id = \"",
             std::to_string(ChapterFileNumber(book, chapter)), "\";</script>"});
    Line(p, {"<style type=\"text/css\">span.wartermark{color: #f0fafe;}</style>"});
    Line(p, {"</head><body>"});
    Line(p, {"<div class=\"Tbox\"><a href=\"/\">RD中文网</a> &gt; <a href=\"", BookPagePath(book),
             "\">", book.title, "</a> &gt; ", title, "</div>"});
    Line(p, {"<div class=\"Ttitle\"><b>", title, "</b></div>"});
    // The picture chapter gets neither the notice nor this tail, which leaves only its image
    // before the script.
    Line(p, {"<div id=\"BookText\">", ChapterBodyHtml(book, chapter, notice),
             chapter == book.imageChapter ? "" : tail, "<script src=\"/js/gg2.js\"></script>"});
    Line(p, {"</div>"});
    Line(p, {"<div class=\"pagebar\"><a href=\"", prev, "\">上一页</a> | <a href=\"index.shtml\">",
             "返回目录</a> | <a href=\"", next, "\">下一页</a></div>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p);
}

// Lists chapters 1 to chapterCount in order with relative links; a chapter count of zero gives an
// empty list. Each link's title attribute carries the chapter name and its update time.
Page Directory(const Book& book) {
    std::string p;
    Line(p, {Head(book.site)});
    Line(p, {"<title>", book.title, "最新章节列表 - RD中文网</title></head><body>"});
    Line(p, {"<div class=\"Tbox\"><a href=\"", BookPagePath(book), "\">", book.title,
             "</a> 作者:", book.author, "</div>"});
    Line(p, {"<div id=\"BookText\"><br />"});
    Line(p, {"<ul>"});
    for (int n = 1; n <= book.chapterCount; ++n) {
        std::string title = ChapterTitle(book, n);
        Line(p, {"<li><a href=\"", ChapterFile(book, n), "\" title=\"章节名:", title,
                 "更新时间:", ChapterTime(book, n), "\">", title, "</a></li>"});
    }
    Line(p, {"</ul>"});
    Line(p, {"</div>"});
    Line(p, {"<div class=\"bgc\">RD中文网</div>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p);
}

// The cover, a category link in the /Book/LN/<n>.aspx form that RdzwPage routes to Listing,
// status, author and word count. Then the newest chapter by root-relative address, the
// introduction, and a read link to the directory's index.shtml.
Page BookInformation(const Book& book) {
    std::string newest = NewestChapterPath(book);
    std::string p;
    Line(p, {Head(book.site)});
    Line(p, {"<title>", book.title, "最新章节,", book.title, "全文阅读 - RD中文网</title>"});
    Line(p, {"</head><body>"});
    Line(p, {"<div class=\"Pbox\"><div class=\"Tbox\"><b>小说详细介绍</b></div>"});
    Line(p, {"<table><tr><td valign=\"top\"><img src=\"", CoverPath(book),
             "\" width=\"90\" height=\"120\" alt=\"", book.title, "\" /></td>"});
    Line(p, {"<td valign=\"top\"><ul>"});
    Line(p, {"<li><span class=\"Fg Lj C5\">《", book.title, "》</span></li>"});
    Line(p, {"<li>类别:<a href=\"/Book/LN/", std::to_string(book.category), ".aspx\">",
             CategoryName(book.category), "</a></li><li>写作状态:", StatusText(book),
             "</li><li>作者:", book.author, "</li><li>字数:", WordCount(book), "</li>"});
    Line(p, {"</ul>"});
    Line(p, {"<table><tr><td>最后更新：", UpdateDate(book), "</td></tr></table>"});
    Line(p, {"<div class=\"new\">最新章节 >>>>>> <a href=\"", newest, "\">",
             ChapterTitle(book, book.chapterCount), "</a></div>"});
    Line(p, {"<ul><li class=\"Fb C4 LD\"><b>", IntroductionHtml(book),
             " <!-- li class=\"C9 Lc R\"><a href=\"#\">展开</a></li --></b></li></ul>"});
    Line(p, {"<div class=\"links\"><a href=\"", BookDirectory(book),
             "index.shtml\">点击阅读</a></div>"});
    Line(p, {"</td></tr></table></div>"});
    Line(p, {"<div class=\"Pbox T\"><!-- 下载 !--></div>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p);
}

Page Search(const PageRequest& request, int site) {
    // Only "0" selects an author search; a missing or different SearchClass searches titles.
    SearchField field =
        QueryText(request, "SearchClass") == "0" ? SearchField::kAuthor : SearchField::kTitle;
    std::vector<const Book*> found = SearchBooks(site, field, QueryText(request, "SearchKey"));
    // The page defaults to 1 when the query has none.
    BookListPage page = SearchResultPage(found, QueryNumber(request, "page", 1));
    std::string p;
    Line(p, {Head(site)});
    Line(p, {"<title>搜索结果 - RD中文网</title></head><body>"});
    Line(p, {"<div id=\"CList\">"});
    // An empty result still renders a full page, with a message in place of rows.
    if (page.rows.empty()) {
        Line(p, {"<div class=\"empty\">没有找到相关的小说。</div>"});
    }
    for (const Book* b : page.rows) {
        Line(p, {"<div id=\"CListTitle\"><a href=\"", BookPagePath(*b), "\" target=\"_blank\"><b>",
                 b->title, "</b></a>  [ <a href=\"", AuthorSearchPath(*b), "\">", b->author,
                 "</a> | ", CategoryName(b->category), " | 最新章节 >>> <a href=\"",
                 NewestChapterPath(*b), "\" target=\"_blank\">", ChapterTitle(*b, b->chapterCount),
                 "</a> | ", UpdateDate(*b), " ]</div>"});
        // Only the first paragraph of each book's introduction is shown under its row.
        Line(p, {"<div id=\"CListText\">", Introduction(*b).front(), "</div>"});
    }
    Line(p, {"</div>"});
    // The current/total counter is left out when there are no result pages at all.
    if (page.total > 0) {
        Line(p, {"<div class=\"pages\"><em id=\"pagestats\">", std::to_string(page.current), "/",
                 std::to_string(page.total), "</em></div>"});
    }
    Line(p, {"</body></html>"});
    return SiteHtml(site, p);
}

// Unlike Search, this answers not found when the category has no pages, which CategoryListingPage
// reports as a total of zero.
Page Listing(int site, int category, long long pageNumber) {
    BookListPage page = CategoryListingPage(site, category, pageNumber);
    if (page.total == 0) {
        return NotFoundPage();
    }
    // The next link never goes past the last page: page 1 of 3 gives "2", and page 3 of 3 gives
    // "3" again.
    std::string next = std::to_string(std::min(page.current + 1, page.total));
    std::string p;
    Line(p, {Head(site)});
    Line(p, {"<title>", CategoryName(category), " - RD中文网</title></head><body>"});
    Line(p, {"<div class=\"List\"><ul>"});
    Line(p, {"<li class=\"title\"><strong><font color=\"#FF0000\">", CategoryName(category),
             "</font>书籍列表</strong></li>"});
    // Row numbers restart at 1 on every page.
    int number = 0;
    for (const Book* b : page.rows) {
        Line(p, {"<li class=\"k01\">", std::to_string(++number), "</li>"});
        Line(p, {"<li class=\"k02\"><a href=\"", BookPagePath(*b), "\"><font color=\"#006699\">",
                 b->title, "</font></a>&nbsp;<a href=\"", NewestChapterPath(*b), "\">",
                 ChapterTitle(*b, b->chapterCount), "</a></li>"});
        Line(p, {"<li class=\"k03 C8\"><a href=\"", AuthorSearchPath(*b), "\">", b->author,
                 "</a></li><li class=\"k04\">", UpdateDate(*b), "</li><li class=\"k05\">",
                 StatusText(*b), "</li>"});
    }
    Line(p, {"</ul></div>"});
    Line(p, {"<div class=\"pager\">当前 <font color=red><b>", std::to_string(page.current),
             "</b></font> / <font color=blue><b>", std::to_string(page.total),
             "</b></font> 页 <a href=\"/Book/ShowBookList.aspx?tclassid=", std::to_string(category),
             "&page=", next, "\">下一页</a></div>"});
    Line(p, {"<!---- AspNetPager V4.3.5 End ---->"});
    Line(p, {"</body></html>"});
    return SiteHtml(site, p);
}

// /Html/Book/<%id1%>/<%id%>/[index.shtml | <chapter>.shtml]
Page BookFile(const PageRequest& request, int site, const std::vector<std::string>& parts) {
    // RdzwPage calls this only with 4 or 5 parts, so parts[2] and parts[3] always exist. BookAt
    // rejects an id whose prefix differs from parts[2].
    const Book* book = BookAt(site, parts[2], parts[3]);
    if (!book) {
        return NotFoundPage();
    }
    // The bare book folder and its index.shtml both give the directory.
    if (parts.size() == 4 || parts[4] == "index.shtml") {
        return Directory(*book);
    }
    // A result of zero or less means the name is not one of this book's chapter files: wrong
    // suffix, leading zeros or an unknown number.
    int chapter = ChapterOfFile(*book, parts[4], ".shtml");
    if (chapter <= 0) {
        return NotFoundPage();
    }
    Page answer = Chapter(request, *book, chapter);
    // The flag is set here and not inside Chapter, so only answers reached through a chapter file
    // address carry it.
    answer.isChapterPage = true;
    return answer;
}

} // namespace

// Routes by the number of path parts and by their words. A path that no branch claims is tried as
// a picture and otherwise answers not found.
Page RdzwPage(const PageRequest& request, int site) {
    std::vector<std::string> parts = PathParts(request.path);
    size_t n = parts.size();
    if (n == 0) {
        // The empty path is the demo's list of every book, with links built by BookPagePath.
        return CatalogueHome(site, "RD中文网", BookPagePath);
    }
    if (n == 2 && parts[0] == "book" && parts[1] == "search.aspx") {
        return Search(request, site);
    }
    if (n == 2 && parts[0] == "book" && parts[1] == "showbooklist.aspx") {
        // A missing tclassid becomes category 0, and a missing page becomes page 1.
        return Listing(site, static_cast<int>(QueryNumber(request, "tclassid", 0)),
                       QueryNumber(request, "page", 1));
    }
    // Checked before the book branch below, so /Book/LN/<x>.aspx is always a category listing and
    // never reaches a book with the id "ln". LeadingNumber turns "3.aspx" into category 3.
    if (n == 3 && parts[0] == "book" && parts[1] == "ln" && EndsWith(parts[2], ".aspx")) {
        return Listing(site, static_cast<int>(LeadingNumber(parts[2])), 1);
    }
    // FindBook looks up the id alone; chapter addresses also need the matching prefix.
    if (n == 3 && parts[0] == "book" && parts[2] == "index.aspx") {
        const Book* book = FindBook(site, parts[1]);
        if (!book) {
            return NotFoundPage();
        }
        Page answer = BookInformation(*book);
        answer.isBookPage = true;
        return answer;
    }
    if ((n == 4 || n == 5) && parts[0] == "html" && parts[1] == "book") {
        return BookFile(request, site, parts);
    }
    // PicturePage returns status 0 for a path that names none of its pictures.
    Page picture = PicturePage(site, parts);
    return picture.status != 0 ? picture : NotFoundPage();
}

} // namespace lanxi::demo
