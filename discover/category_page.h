#pragma once
// The default site's category listings: the fixed category tree, the listing address of a
// category and page, and a listing page taken apart into rows (seven columns) and its page
// numbers. Always site 0, whatever site is being read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

// One item of the category tree, in tree order (the root first): its caption (GBK) and the
// CategoryId it loads. Several captions share an id.
struct CategoryItem {
    std::string name;
    int id = 0;
};
const std::vector<CategoryItem>& CategoryItems();
// The CategoryId of the item at `position` in the tree; 0 outside it.
int CategoryIdAt(int position);
// The CategoryId of a caption (GBK), if the tree has it.
std::optional<int> CategoryIdOf(std::string_view name);

// Everything a listing is made with, site 0's [分类采集] keys read in one step; afterwards
// SiteBaseAddress is site 0's address.
struct CategoryRules {
    std::string siteBase;        // site 0's 网站地址; the template is relative to it
    std::string contentPair;     // 初级内容: "start|end" around the list and its paging line
    std::string rowPattern;      // 分类规则: one listed book
    std::string pagingPattern;   // 分页规则: group 1 the current page, group 2 the page count
    std::string listingTemplate; // 分页地址: <%分类%>, <%页码%>
};
CategoryRules ReadCategoryRules();

// The listing address of a category and page; pages below 1 mean 1.
std::string CategoryAddress(const CategoryRules& rules, int categoryId, int page);

// One listed book, the seven columns of the list (GBK).
struct CategoryRow {
    std::string id;            // 书号: the file name of the book page address, without ".html"
    std::string title;         // 名称
    std::string newestChapter; // 最新章节
    std::string statusAndDate; // 状态-更新日期: status + "/" + date
    std::string author;        // 作者
    std::string bookPageUrl;   // 书页地址
    std::string newestUrl;     // 最新地址
};

struct CategoryPage {
    std::vector<CategoryRow> rows;
    bool hasPaging = false; // the paging pattern matched (the page text is then shown)
    int current = 0;        // CategoryPaging: 0/0 without rows or paging
    int total = 0;
};

// The page's line breaks (CR LF) are dropped, then rows and paging are looked for between
// the 初级内容 markers; paging only counts when the page has rows.
CategoryPage ParseCategoryPage(std::string_view page, const CategoryRules& rules);

// "共 <current> / <total>页", the page label's text.
std::string CategoryPageText(int current, int total);

// Which paging buttons are enabled after a load: 首 页 and 上一页 go together (backward), as do
// 下一页 and 尾 页 (forward). Nothing (the buttons stay as they are) for a page number below 1
// of a listing with more than one page.
struct PagingButtons {
    bool backward = false;
    bool forward = false;
};
std::optional<PagingButtons> CategoryPagingButtons(int current, int total);

} // namespace lanxi
