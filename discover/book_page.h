#pragma once
// A book's information page taken apart with a site's [书页采集] rules: title, author and the
// other captions, the newest chapter, the cover and the introduction, with the addresses the
// book window opens (directory, information page).
#include "net/http_client.h"
#include "reader/book_info.h"

#include <string>
#include <string_view>

namespace lanxi {

// Everything a book page is read with, taken from the rule files in one step. The pair keys
// hold "start|end"; a value without "|" is taken as the field's text itself.
struct BookPageRules {
    std::string siteBase;         // the site's 网站地址: relative addresses and covers
    std::string contentPair;      // 初级内容: the part of the page the other keys search
    std::string titleKey;         // 书名
    std::string categoryKey;      // 类别
    std::string authorKey;        // 作者
    std::string updateDateKey;    // 更新日期
    std::string statusKey;        // 状态
    std::string coverKey;         // 图片
    std::string newestUrlKey;     // 最新url
    std::string newestTitleKey;   // 最新章节; "<%url%>" stands for the newest chapter's link
    std::string introductionPair; // 书籍介绍
    std::string bookPagePattern;  // 书页地址示例: <%id1%>, <%id%>
    std::string htmlFilter;       // site 0's HTML replacement list, which cleans the introduction
};

// Reads the rules of `site` and site 0's replacement list; afterwards SiteBaseAddress is
// the site's address.
BookPageRules ReadBookPageRules(int site);

// chapterTitle and chapterUrl stay empty; directoryUrl and bookId come from the newest
// chapter's address, which is kept as the page gives it (often relative).
BookInfo ParseBookPage(std::string_view page, const BookPageRules& rules);

struct BookPageResult {
    BookInfo book;
    std::string address;               // the absolute address fetched
    HttpError error = HttpError::None; // the fetch's; the book is then read from an empty page
};

// Reads the rules, fetches `url` (relative to the site unless it has a scheme) and parses it.
BookPageResult ScrapeBookPage(std::string_view url, int site);

} // namespace lanxi
