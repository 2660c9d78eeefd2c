// The second site ("看书站"): PHP-style addresses, chapters under
// /files/article/html/<%id1%>/<%id%>/ as .html files, pages shaped as site 1's default rules
// expect.
#include "tools/demo_site/site_pages.h"

namespace lanxi::demo {

namespace {

// Absolute address of the book's chapter folder. The chapter and index links on its pages are
// relative to it.
std::string BookDirectory(const Book& book) {
    return "/files/article/html/" + IdPrefix(book.id) + "/" + book.id + "/";
}

std::string BookPagePath(const Book& book) {
    return "/bookinfo/" + IdPrefix(book.id) + "/" + book.id + ".html";
}

// Named by ChapterFileNumber rather than by the chapter's position, so a file name need not equal
// the chapter number.
std::string ChapterFile(const Book& book, int chapter) {
    return std::to_string(ChapterFileNumber(book, chapter)) + ".html";
}

// Absolute path to the last chapter, for pages that link to it from outside the book's folder.
std::string NewestChapterPath(const Book& book) {
    return BookDirectory(book) + ChapterFile(book, book.chapterCount);
}

Page Chapter(const Book& book, int chapter) {
    // The first chapter's previous link and the last chapter's next link both lead back to
    // index.html, the chapter list.
    std::string prev = chapter == 1 ? "index.html" : ChapterFile(book, chapter - 1);
    std::string next = chapter == book.chapterCount ? "index.html" : ChapterFile(book, chapter + 1);
    std::string title = ChapterTitle(book, chapter);
    std::string p;
    Line(p, {Head(book.site)});
    Line(p, {"<title>", book.title, "-", title, "最新章节-看书站</title>"});
    // The same neighbours again as script variables. The chapter id is the file number, not the
    // position.
    Line(p,
         {"<script type=\"text/javascript\">var preview_page = \"", prev, "\";var next_page = \"",
          next, "\";var article_id = \"", book.id, "\";var chapter_id = \"",
          std::to_string(ChapterFileNumber(book, chapter)), "\";</script>"});
    Line(p, {"</head><body>"});
    Line(p, {"<table width=\"100%\"><tr><td><table width=\"100%\"><tr><td class=\"title\">",
             book.title, " ", title, "</td></tr></table></td></tr></table>"});
    Line(p, {ChapterBodyHtml(book, chapter, "")});
    Line(p, {"<!-- 翻页上AD开始 --><div class=\"ad\"></div>"});
    Line(p, {"<div class=\"pagebar\"><a href=\"", prev, "\">上一章</a> | <a href=\"index.html\">",
             "返回目录</a> | <a href=\"", next, "\">下一章</a></div>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p);
}

Page Directory(const Book& book) {
    std::string p;
    // Passes CharsetNaming::kMetaOnly to both Head and SiteHtml; in this file, only the chapter
    // list does so.
    Line(p, {Head(book.site, CharsetNaming::kMetaOnly)});
    Line(p, {"<title>", book.title, "最新章节列表-看书站</title></head><body>"});
    Line(p, {"<div class=\"booktitle\">", book.title, " 作者：", book.author, "</div>"});
    Line(p, {"<ul class=\"tool\"><li><a href=\"", BookPagePath(book),
             "\">返回书页</a></li><li><a href=\"#\">+到雅虎收藏</a></li></ul>"});
    Line(p, {"<div class=\"list\"><ul>"});
    // One row for each chapter from 1 to chapterCount, each a relative link to that chapter's
    // file.
    for (int n = 1; n <= book.chapterCount; ++n) {
        Line(p,
             {"<li><a href=\"", ChapterFile(book, n), "\">", ChapterTitle(book, n), "</a></li>"});
    }
    Line(p, {"</ul></div>"});
    Line(p, {"<center><script language=\"javascript\" type=\"text/javascript\" "
             "src=\"/js/list_bottom.js\"></script></center>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p, CharsetNaming::kMetaOnly);
}

Page BookInformation(const Book& book) {
    std::string newest = NewestChapterPath(book);
    std::string p;
    Line(p, {Head(book.site)});
    Line(p, {"<title>", book.title, "-看书站</title></head><body>"});
    Line(p, {"<table width=\"100%\"><tr>"});
    Line(p,
         {"<td width=\"80%\" align=\"center\" valign=\"middle\"><h1>", book.title, "</h1></td>"});
    // Links to the folder itself; BookFile answers a folder address with the chapter list.
    Line(p, {"<td width=\"20%\"><a href=\"", BookDirectory(book), "\">点击阅读</a></td></tr>"});
    Line(p, {"</table>"});
    Line(p, {"<table width=\"100%\"><tr>"});
    Line(p, {"<td width=\"25%\">类&nbsp;&nbsp;&nbsp; 别：", CategoryName(book.category), "</td>"});
    Line(p, {"<td width=\"25%\">作&nbsp;&nbsp;&nbsp; 者：", book.author, "</td>"});
    Line(p, {"<td width=\"25%\">文章状态：", StatusText(book), "</td>"});
    Line(p, {"<td width=\"25%\">最后更新：", UpdateDate(book), "</td></tr>"});
    Line(p, {"</table>"});
    Line(p, {"<table width=\"100%\"><tr><td width=\"20%\" valign=\"top\"><img src=\"",
             CoverPath(book), "\" border=\"0\" width=\"90\" height=\"120\" /></td>"});
    Line(p, {"<td valign=\"top\"><span class=\"hottext\">最新章节：</span><a href=\"", newest,
             "\">", ChapterTitle(book, book.chapterCount), "</a><br />"});
    // The search link carries the title as SiteBytes gives it for this site, percent-encoded byte
    // by byte.
    Line(p, {"<span class=\"hottext\">内容简介：</span><br />", IntroductionHtml(book),
             "<p><a target=\"_blank\" href=\"http://search.localhost/baidu?tn=lvdan_pg&word=",
             PercentEncode(SiteBytes(book.site, book.title)), "\">搜索本书</a></p>"});
    Line(p, {"</td></tr></table>"});
    Line(p, {"</body></html>"});
    return SiteHtml(book.site, p);
}

// One result row. The blanks inside the tags and the TAB are where the rule expects them
// once the reader has removed every blank and CR LF from the page.
void ResultRow(std::string& p, const Book& b) {
    Line(p, {"<tr>"});
    Line(p, {"<td class=\"odd\"><a href=\"", BookPagePath(b), "\">", b.title, "</a></td>"});
    Line(p, {"<td class=\"even\"><a href=\"", BookDirectory(b), "\" target=\"_blank\">",
             ChapterTitle(b, b.chapterCount), "</a></td>"});
    Line(p, {"<td class=\"odd\">", b.author, "</td>\t<td class=\"even\">", WordCount(b), "</td>"});
    Line(p, {"<td class=\"odd\" align=\"center\">", UpdateDate(b), "</td>"});
    Line(p, {"<td class=\"even\" align=\"center\">", StatusText(b), "</td>"});
    Line(p, {"</tr>"});
}

Page SearchResults(int site, const BookListPage& page) {
    std::string p;
    Line(p, {Head(site)});
    Line(p, {"<title>搜索结果-看书站</title></head><body>"});
    Line(p, {"<table class=\"grid\" width=\"100%\" align=\"center\"><caption>搜索结果</caption>"});
    Line(p, {"<tr align=\"center\"><th width=\"20%\">文章名称</th><th width=\"40%\">最新章节</th>"
             "<th width=\"15%\">作者</th><th width=\"9%\">字数</th><th width=\"10%\">更新</th>"
             "<th width=\"6%\">状态</th></tr>"});
    for (const Book* b : page.rows) {
        ResultRow(p, *b);
    }
    Line(p, {"</table>"});
    // A total of 0 means nothing matched. The empty notice then replaces the "current/total"
    // marker.
    if (page.total > 0) {
        Line(p,
             {"<div class=\"pages\"><div class=\"pagelink\" id=\"pagelink\"><em "
              "id=\"pagestats\">",
              std::to_string(page.current), "/", std::to_string(page.total), "</em></div></div>"});
    } else {
        Line(p, {"<div class=\"empty\">没有找到相关的小说。</div>"});
    }
    Line(p, {"</body></html>"});
    return SiteHtml(site, p);
}

Page Search(const PageRequest& request, int site) {
    // Any searchtype other than "author", including none at all, searches titles.
    SearchField field =
        QueryText(request, "searchtype") == "author" ? SearchField::kAuthor : SearchField::kTitle;
    std::vector<const Book*> found = SearchBooks(site, field, QueryText(request, "searchkey"));
    // The site answers a title search with a single hit by showing that book's own page.
    if (field == SearchField::kTitle && found.size() == 1) {
        return BookInformation(*found.front());
    }
    // The page parameter defaults to 1. SearchResultPage turns all the hits into that page's rows
    // and page counts.
    return SearchResults(site, SearchResultPage(found, QueryNumber(request, "page", 1)));
}

// /booksort<%分类%>/0/<%页码%>.html, shaped for site 1's [分类采集] keys.
Page Listing(int site, int category, long long pageNumber) {
    BookListPage page = CategoryListingPage(site, category, pageNumber);
    // When a category and page number give no pages, the answer is the not-found page rather than
    // an empty list.
    if (page.total == 0) {
        return NotFoundPage();
    }
    std::string p;
    Line(p, {Head(site)});
    Line(p, {"<title>", CategoryName(category), "-看书站</title></head><body>"});
    Line(p, {"<div id=\"main\"><div class=\"list\"><div class=\"grid\"><table width=\"100%\">"});
    Line(p, {"<tr><th width=\"20%\">文章名称</th><th width=\"40%\">最新章节</th><th "
             "width=\"15%\">作者</th><th width=\"9%\">字数</th><th width=\"10%\">更新</th><th "
             "width=\"6%\">状态</th></tr>"});
    for (const Book* b : page.rows) {
        Line(p, {"<tr>"});
        // All cells of a row are on one line, joined by blanks and a TAB, as in ResultRow. Unlike
        // there, the newest-chapter link goes to the chapter itself rather than to the folder.
        Line(p, {"<td class=\"odd\"><a href=\"", BookPagePath(*b), "\">", b->title,
                 "</a></td>    <td class=\"even\"><a href=\"", NewestChapterPath(*b),
                 "\" target=\"_blank\">", ChapterTitle(*b, b->chapterCount),
                 "</a></td>    <td class=\"odd\">", b->author, "</td>\t<td class=\"even\">",
                 WordCount(*b), "</td>    <td class=\"odd\" align=\"center\">", UpdateDate(*b),
                 "</td>    <td class=\"even\" align=\"center\">", StatusText(*b), "</td>  </tr>"});
    }
    Line(p, {"</table>"});
    Line(p, {"<div class=\"pages\"><em id=\"pagestats\">", std::to_string(page.current), "/",
             std::to_string(page.total), "</em></div></div></div></div>"});
    Line(p, {"</body></html>"});
    return SiteHtml(site, p);
}

// /files/article/html/<%id1%>/<%id%>/[index.html | <chapter>.html]
Page BookFile(int site, const std::vector<std::string>& parts) {
    // Called only with 5 or 6 parts, so parts[3] and parts[4] exist, and parts[5] is read only
    // when there are six.
    const Book* book = BookAt(site, parts[3], parts[4]);
    if (!book) {
        return NotFoundPage();
    }
    if (parts.size() == 5 || parts[5] == "index.html") {
        return Directory(*book);
    }
    // A result of 0 or less means the file name is none of this book's chapters.
    int chapter = ChapterOfFile(*book, parts[5], ".html");
    if (chapter <= 0) {
        return NotFoundPage();
    }
    Page answer = Chapter(*book, chapter);
    // Marked so that DemoOptions::chapterPageDelay applies; the chapter list is never held back.
    answer.isChapterPage = true;
    return answer;
}

} // namespace

Page KanshuzhanPage(const PageRequest& request, int site) {
    // The path is already lower case with its slashes collapsed, so the literal comparisons below
    // need no case folding.
    std::vector<std::string> parts = PathParts(request.path);
    size_t n = parts.size();
    if (n == 0) {
        // The site root, with BookPagePath making each book's link.
        return CatalogueHome(site, "看书站", BookPagePath);
    }
    if (n == 3 && parts[0] == "modules" && parts[1] == "article" && parts[2] == "search.php") {
        return Search(request, site);
    }
    if (n == 3 && parts[0] == "bookinfo" && EndsWith(parts[2], ".html")) {
        // Drops ".html" (5 characters): "bookinfo/12/1234.html" asks BookAt for "12" and "1234".
        const Book* book = BookAt(site, parts[1], parts[2].substr(0, parts[2].size() - 5));
        if (!book) {
            return NotFoundPage();
        }
        Page answer = BookInformation(*book);
        answer.isBookPage = true; // only here: a search that lands on the book is not held back
        return answer;
    }
    // Five parts is a bare folder address; six is index.html or a chapter file.
    if ((n == 5 || n == 6) && parts[0] == "files" && parts[1] == "article" && parts[2] == "html") {
        return BookFile(site, parts);
    }
    // For "booksort3/0/2.html", the digits after "booksort" (8 characters) give category 3 and the
    // last part gives page 2. Without digits, LeadingNumber yields -1, which is passed on.
    if (n == 3 && parts[0].rfind("booksort", 0) == 0 && parts[1] == "0") {
        return Listing(site, static_cast<int>(LeadingNumber(parts[0].substr(8))),
                       LeadingNumber(parts[2]));
    }
    // A status of 0 means the path is not one of PicturePage's pictures, so the answer becomes not
    // found.
    Page picture = PicturePage(site, parts);
    return picture.status != 0 ? picture : NotFoundPage();
}

} // namespace lanxi::demo
