/*
 * Builds and reads the default site's category listings. A fixed table maps tree positions and
 * captions to category ids. ReadCategoryRules gathers site 0's listing keys, CategoryAddress fills
 * the listing template with a category and page, and ParseCategoryPage cuts the listing out of a
 * fetched page into rows and page numbers. CategoryPagingButtons turns those page numbers into the
 * enabled paging buttons. The same rules struct should make the address and parse its page, so the
 * markers and patterns belong to the site that was fetched.
 */
#include "discover/category_page.h"

#include "net/url.h"
#include "rules/extraction.h"
#include "rules/regex.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <algorithm>
#include <climits>

namespace lanxi {

using namespace literals;

const std::vector<CategoryItem>& CategoryItems() {
    // Order matters: CategoryIdAt indexes this table by tree position, the root at 0 and each
    // child at its index plus one. Ids repeat, e.g. positions 6 and 7 both give 1, and positions
    // 0, 10, 11 and 12 all give 0.
    static const std::vector<CategoryItem> items = {
        {"小说分类"_gbk, 0},  {"玄幻魔法"_gbk, 3},  {"武侠修真"_gbk, 17}, {"都市言情"_gbk, 25},
        {"异术超能"_gbk, 9},  {"架空历史"_gbk, 12}, {"科幻小说"_gbk, 1},  {"恐怖灵异"_gbk, 1},
        {"军事侦探"_gbk, 12}, {"网游竞技"_gbk, 7},  {"全本小说"_gbk, 0},  {"全部小说"_gbk, 0},
        {"最新更新"_gbk, 0},
    };
    return items;
}

int CategoryIdAt(int position) {
    const std::vector<CategoryItem>& items = CategoryItems();
    // A negative position or one past the last item falls back to id 0, the same id the root
    // carries.
    if (position < 0 || position >= static_cast<int>(items.size())) {
        return 0;
    }
    return items[static_cast<size_t>(position)].id;
}

std::optional<int> CategoryIdOf(std::string_view name) {
    for (const CategoryItem& item : CategoryItems()) {
        if (item.name == name) {
            return item.id;
        }
    }
    return std::nullopt;
}

CategoryRules ReadCategoryRules() {
    const std::string section = "分类采集"_gbk;
    CategoryRules r;
    // The base comes from 普通信息 rather than 分类采集, but still from site 0, so it matches the listing
    // template read below.
    r.siteBase = ReadRule("普通信息"_gbk, "网站地址"_gbk, "", kSiteRdzw);
    r.contentPair = ReadRule(section, "初级内容"_gbk, "", kSiteRdzw);
    r.rowPattern = ReadRule(section, "分类规则"_gbk, "", kSiteRdzw);
    r.pagingPattern = ReadRule(section, "分页规则"_gbk, "", kSiteRdzw);
    r.listingTemplate = ReadRule(section, "分页地址"_gbk, "", kSiteRdzw);
    return r;
}

std::string CategoryAddress(const CategoryRules& rules, int categoryId, int page) {
    // Both placeholders become plain decimal text, e.g. category 3 and page 0 fill <%分类%> with "3"
    // and <%页码%> with "1", and the result is appended to siteBase.
    const std::string path =
        gbk::replaceAll(rules.listingTemplate, "<%分类%>"_gbk, std::to_string(categoryId));
    return rules.siteBase +
           gbk::replaceAll(path, "<%页码%>"_gbk, std::to_string(std::max(page, 1)));
}

namespace {

// A page number as the page writes it: its leading digits, kept within an int.
int pageNumber(std::string_view text) {
    // The value is clamped before the cast, so an oversized number such as 99999999999 becomes
    // INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<long long>(gbk::integer(text), INT_MIN, INT_MAX));
}

} // namespace

CategoryPage ParseCategoryPage(std::string_view page, const CategoryRules& rules) {
    CategoryPage result;
    const MarkerPair markers = SplitMarkerPair(rules.contentPair);
    // CR LF pairs are removed before cutting, so markers and patterns can match text that spanned
    // several lines of the page.
    const std::string cut =
        ExtractBetween(gbk::replaceAll(page, "\r\n", ""), markers.start, markers.end);
    for (const RegexMatch& m : findAll(rules.rowPattern, cut)) {
        CategoryRow row;
        // Group 1 gives both the id (its last path segment) and bookPageUrl; the status cell puts
        // group 7 before group 6.
        row.id = UrlLastSegment(group(m, 1), 0);
        row.title = group(m, 2);
        row.newestChapter = group(m, 4);
        row.statusAndDate = group(m, 7) + "/" + group(m, 6);
        row.author = group(m, 5);
        row.bookPageUrl = group(m, 1);
        row.newestUrl = group(m, 3);
        result.rows.push_back(std::move(row));
    }
    // Without rows, current and total stay 0/0 and hasPaging stays false, which
    // CategoryPagingButtons turns into backward only.
    if (result.rows.empty()) {
        return result; // the list keeps its rows and the label its text
    }
    if (const std::optional<RegexMatch> paging = findFirst(rules.pagingPattern, cut)) {
        result.hasPaging = true;
        result.current = pageNumber(group(*paging, 1));
        result.total = pageNumber(group(*paging, 2));
    }
    return result;
}

std::string CategoryPageText(int current, int total) {
    // E.g. current 2 and total 9 give "共 2 / 9页".
    return "共 "_gbk + std::to_string(current) + " / " + std::to_string(total) + "页"_gbk;
}

std::optional<PagingButtons> CategoryPagingButtons(int current, int total) {
    // Traced: 1 of 1 enables nothing; 1 of 5 forward only; 3 of 5 both; 5 of 5 backward only; 0 of
    // 5 or −1 of 5 gives nullopt, leaving the buttons as they are.
    if (total == 1) {
        return PagingButtons{false, false};
    }
    if (current < total) {
        if (current == 1) {
            return PagingButtons{false, true};
        }
        if (current >= 2) {
            return PagingButtons{true, true};
        }
        return std::nullopt;
    }
    return PagingButtons{true, false}; // also 0/0, what a failed load leaves
}

} // namespace lanxi
