#include "discover/book_page.h"

#include "net/url.h"
#include "rules/extraction.h"
#include "rules/site_page.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <vector>

namespace lanxi {

using namespace literals;

namespace {

// A key without "|" is no marker pair: the field shows the key's own text, so a rule author
// can give a fixed value (a site whose pages never name a category, say).
std::string cutOrKeep(std::string_view page, const std::string& key) {
    const std::vector<std::string> parts = gbk::split(key, "|");
    if (parts.size() < 2) {
        return key;
    }
    return ExtractBetween(page, parts[0], parts[1]);
}

// What BookPageUrl fills in, from rules already read, so that parsing reads no file.
std::string fillBookPagePattern(std::string_view pattern, std::string_view bookId) {
    const std::string idPrefix = gbk::length(bookId) >= 4 ? gbk::left(bookId, 1) : "0";
    std::string path = gbk::replaceAll(pattern, "<%id1%>", idPrefix, 1, -1, true);
    return gbk::replaceAll(path, "<%id%>", bookId, 1, -1, true);
}

} // namespace

BookPageRules ReadBookPageRules(int site) {
    const std::string section = "书页采集"_gbk;
    BookPageRules r;
    // The list first, so that the site's own reads leave SiteBaseAddress at its address.
    r.htmlFilter = ReadRule("普通信息"_gbk, "HTML", "");
    r.siteBase = ReadRule("普通信息"_gbk, "网站地址"_gbk, "", site);
    r.contentPair = ReadRule(section, "初级内容"_gbk, "", site);
    r.titleKey = ReadRule(section, "书名"_gbk, "", site);
    r.categoryKey = ReadRule(section, "类别"_gbk, "", site);
    r.authorKey = ReadRule(section, "作者"_gbk, "", site);
    r.updateDateKey = ReadRule(section, "更新日期"_gbk, "", site);
    r.statusKey = ReadRule(section, "状态"_gbk, "", site);
    r.coverKey = ReadRule(section, "图片"_gbk, "", site);
    r.newestUrlKey = ReadRule(section, "最新url"_gbk, "", site);
    r.newestTitleKey = ReadRule(section, "最新章节"_gbk, "", site);
    r.introductionPair = ReadRule(section, "书籍介绍"_gbk, "", site);
    r.bookPagePattern = ReadRule(section, "书页地址示例"_gbk, "", site);
    return r;
}

BookInfo ParseBookPage(std::string_view wholePage, const BookPageRules& rules) {
    std::string_view page = wholePage;
    std::string content;
    if (const std::vector<std::string> parts = gbk::split(rules.contentPair, "|");
        parts.size() >= 2) {
        content = ExtractBetween(wholePage, parts[0], parts[1]);
        page = content;
    }

    BookInfo b;
    b.title = cutOrKeep(page, rules.titleKey);
    b.category = cutOrKeep(page, rules.categoryKey);
    b.author = cutOrKeep(page, rules.authorKey);
    b.updateDate = cutOrKeep(page, rules.updateDateKey);
    b.status = cutOrKeep(page, rules.statusKey);
    b.coverUrl = cutOrKeep(page, rules.coverKey);
    b.newestChapterUrl = cutOrKeep(page, rules.newestUrlKey);
    // The title is looked for beside the link just found, not at the first link of the page.
    b.newestChapterTitle =
        cutOrKeep(page, gbk::replaceAll(rules.newestTitleKey, "<%url%>", b.newestChapterUrl));
    if (const std::vector<std::string> parts = gbk::split(rules.introductionPair, "|");
        parts.size() >= 2) {
        b.introduction =
            ApplyHtmlFilterList(ExtractBetween(page, parts[0], parts[1]), rules.htmlFilter);
    }
    b.directoryUrl = UrlDirectory(b.newestChapterUrl);
    b.bookId = UrlLastSegment(b.newestChapterUrl, 1);
    b.bookPageUrl = rules.siteBase + fillBookPagePattern(rules.bookPagePattern, b.bookId);
    b.coverUrl = CompleteSiteAddress(b.coverUrl, rules.siteBase);
    return b;
}

BookPageResult ScrapeBookPage(std::string_view url, int site) {
    const BookPageRules rules = ReadBookPageRules(site);
    BookPageResult r;
    r.address = CompleteSiteAddress(url, rules.siteBase);
    const FetchPageResult page = FetchSitePage(r.address, site);
    r.error = page.error;
    r.book = ParseBookPage(page.text, rules);
    return r;
}

} // namespace lanxi
