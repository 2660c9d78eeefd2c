#pragma once
// A site's search: the keyword as the site's address wants it, the search address of a page,
// and a result page taken apart into rows (ten columns) and its page numbers.
#include "rules/site_page.h"

#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

// Every byte that is not an ASCII digit or letter as "%" and two upper-case hex digits (a
// blank is %20). Both bytes of a two-byte character are encoded, also a second byte that
// looks like a letter.
std::string EncodeKeyword(std::string_view gbk);
// The keyword in the site's charset (UTF-8 with 自动) encoded the same way; the GBK family
// gives exactly EncodeKeyword's bytes.
std::string EncodeSiteKeyword(std::string_view text, const PageCharset& charset);

// Everything a search is made with, taken from the rule files in one step.
struct SearchRules {
    std::string siteBase;       // the site's 网站地址; the templates are relative to it
    std::string titleTemplate;  // 标题搜索: <%关键词%>, optionally <%页码%>
    std::string authorTemplate; // 作者搜索
    std::string pagingPattern;  // 搜索分页 without blanks and line breaks
    std::string rowPattern;     // 搜索规则
    std::string htmlFilter;     // site 0's HTML replacement list (the newest chapter cell)
};
SearchRules ReadSearchRules(int site);

enum class SearchBy { Title, Author, Hero }; // 书名, 作者, 主角 (the hero uses the author search)

std::string SearchAddress(const SearchRules& rules, SearchBy by, std::string_view encodedKeyword,
                          int page);

// One result, the ten columns of the results list (GBK).
struct SearchRow {
    std::string id;            // 序号: the book number
    std::string title;         // 小说名称
    std::string author;        // 作者
    std::string newestAndDate; // 最新章节-更新日期
    std::string category;      // 分类 (empty)
    std::string newestUrl;     // 最新地址 (empty)
    std::string bookPageUrl;   // 书页地址
    std::string introduction;  // 简介 (empty)
    std::string directoryUrl;  // 目录地址: site 1's directory; site 0's newest chapter
    std::string site;          // 站点, "0" or "1"
};

struct SearchPage {
    bool bookPage = false; // site 1 answered with one book's own page
    std::vector<SearchRow> rows;
    int current = 0; // page numbers the site reports; 0/0 without them
    int total = 0;
};

// `site` 1 reads the page as site 1 does (no blanks or line breaks); anything else as site 0.
SearchPage ParseSearchPage(std::string_view page, const SearchRules& rules, int site);

} // namespace lanxi
