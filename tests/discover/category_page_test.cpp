/*
 * Tests category browsing, from the fixed category tree down to parsed listing pages. The tree
 * maps each position and GBK name to a listing id. CategoryAddress fills the listing template with
 * an id and a page. ParseCategoryPage cuts the text between the content markers and reads rows and
 * the paging line out of the cut, and CategoryPagingButtons turns a current and total page into
 * enabled buttons. The pure tests read site 0's default rules from a temporary home, while the
 * CategoryListings tests start the demo site and point the rules at it before fetching real pages
 * end to end.
 */
#include "discover/category_page.h"
#include "net/http_client.h"
#include "rules/site_rules.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Positions 0 to 12 each carry a GBK name and a listing id. Positions 6 and 7 share id 1,
// positions 5 and 8 share id 12, and the root and the last three entries all give 0.
TEST(CategoryTree, ItemsLoadTheirCategoryByPositionAndSomeShareOne) {
    struct Case {
        int position;
        const char* name;
        int id;
    } cases[] = {
        {0, "小说分类", 0},  {1, "玄幻魔法", 3},  {2, "武侠修真", 17}, {3, "都市言情", 25},
        {4, "异术超能", 9},  {5, "架空历史", 12}, {6, "科幻小说", 1},  {7, "恐怖灵异", 1},
        {8, "军事侦探", 12}, {9, "网游竞技", 7},  {10, "全本小说", 0}, {11, "全部小说", 0},
        {12, "最新更新", 0},
    };
    // The table must cover every tree item, so a new tree entry fails here until a case for it is
    // added.
    ASSERT_EQ(CategoryItems().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree stores names in GBK, so the UTF-8 literal is converted before it is compared.
        EXPECT_EQ(CategoryItems()[static_cast<size_t>(c.position)].name, Utf8ToGbk(c.name));
        EXPECT_EQ(CategoryIdAt(c.position), c.id);
        EXPECT_EQ(CategoryIdOf(Utf8ToGbk(c.name)), c.id);
    }
    // Positions outside the tree on either side fall back to 0, the same id the root carries,
    // instead of failing.
    EXPECT_EQ(CategoryIdAt(-1), 0);
    EXPECT_EQ(CategoryIdAt(13), 0);
    // CategoryIdOf returns an optional, so a name the tree lacks gives no value rather than 0 and
    // can be told apart from the id-0 entries.
    EXPECT_FALSE(CategoryIdOf("科幻灵异"_gbk).has_value()); // the site's name, not the tree's
}

TEST(CategoryAddress, EveryPlaceholderIsFilledAndPagesBelowOneMeanOne) {
    CategoryRules rules;
    // The base ends in a slash and the template starts with one; the address is joined as is, so
    // every expected address keeps the double slash.
    rules.siteBase = "http://s/";
    // Each placeholder appears twice, which proves that every occurrence is replaced and not just
    // the first.
    rules.listingTemplate = "/L/<%分类%>/<%分类%>-<%页码%>.aspx?p=<%页码%>"_gbk;
    struct Case {
        int category, page;
        std::string address;
    } cases[] = {
        {7, 2, "http://s//L/7/7-2.aspx?p=2"},
        {0, 1, "http://s//L/0/0-1.aspx?p=1"},
        {25, 0, "http://s//L/25/25-1.aspx?p=1"},
        {1, -4, "http://s//L/1/1-1.aspx?p=1"},
    };
    // Pages below one are clamped to one: the case {25, 0} yields 25-1 with p=1, and {1, -4}
    // yields 1-1 with p=1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CategoryAddress(rules, c.category, c.page), c.address);
    }
}

// Site 0's default [分类采集] keys, as the browser reads them.
class CategoryParse : public ::testing::Test {
protected:
    // Runs after the members are built, so the rules come from the fresh home each test gets.
    void SetUp() override { rules = ReadCategoryRules(); }

    // One listed book as site 0 writes it, the line broken between its two parts.
    static std::string row(const std::string& bookPage, const std::string& title,
                           const std::string& newestUrl, const std::string& newest,
                           const std::string& author, const std::string& date,
                           const std::string& status) {
        // Five list items k01 to k05 hold the number, the title and newest link, the author, the
        // date and the status. The parser puts the last two together into one column.
        return "<li class=\"k01\">1</li>\r\n<li class=\"k02\"><a href=\"" + bookPage +
               "\"><font color=\"#006699\">" + title + "</font></a>&nbsp;<a href=\"" + newestUrl +
               "\">" + newest + "</a></li>\r\n<li class=\"k03 C8\"><a href=\"/s?a=1\">" + author +
               "</a></li><li class=\"k04\">" + date + "</li><li class=\"k05\">" + status +
               "</li>\r\n";
    }
    // The current page sits in the red bold tag and the total in the blue bold tag.
    static std::string paging(const std::string& current, const std::string& total) {
        return "<div>当前 <font color=red><b>" + current + "</b></font> / <font color=blue><b>" +
               total + "</b></font> 页 下一页</div>\r\n";
    }
    // The listing between the content markers; `after` lies beyond the end marker.
    static std::string page(const std::string& list, const std::string& after = {}) {
        // The heading line ends in the text that the default content key starts from, as the last
        // CategoryParse test shows, and the AspNetPager comment ends the cut. The whole page is
        // converted to GBK, as the site serves it.
        return Utf8ToGbk("<html><li><strong>玄幻魔法</font>书籍列表</strong></li>\r\n" + list +
                         "<!---- AspNetPager V4.3.5 End ---->\r\n" + after + "</html>");
    }

    // Gives each test its own home, so rule files read here and rule edits made by a test stay
    // apart.
    test::TempHome home;
    CategoryRules rules;
};

// The id is cut from the book page address: "/Book/1234/Index.aspx" gives Index.aspx and
// "/book/77.html" gives 77. Status and date come back as status/date, and CategoryPageText renders
// 2 of 3 as the site's 共 2 / 3页 text.
TEST_F(CategoryParse, RowsFillTheSevenColumnsAndThePagingLineGivesThePageNumbers) {
    const CategoryPage p = ParseCategoryPage(
        page(row("/Book/1234/Index.aspx", "星河长歌", "/Html/Book/1/1234/12343200.shtml",
                 "第3200章 归途", "青云客", "2024-01-05", "连载中") +
             row("/book/77.html", "小镇来信", "/x/770006.shtml", "第6章", "墨白", "2024-02-02",
                 "已完成") +
             paging("2", "3")),
        rules);
    ASSERT_EQ(p.rows.size(), 2u);
    const CategoryRow& a = p.rows[0];
    EXPECT_EQ(a.id, "Index.aspx"); // only ever tested for being there
    EXPECT_EQ(a.title, "星河长歌"_gbk);
    EXPECT_EQ(a.newestChapter, "第3200章 归途"_gbk);
    EXPECT_EQ(a.statusAndDate, "连载中/2024-01-05"_gbk);
    EXPECT_EQ(a.author, "青云客"_gbk);
    EXPECT_EQ(a.bookPageUrl, "/Book/1234/Index.aspx");
    EXPECT_EQ(a.newestUrl, "/Html/Book/1/1234/12343200.shtml");
    EXPECT_EQ(p.rows[1].id, "77");
    EXPECT_EQ(p.rows[1].statusAndDate, "已完成/2024-02-02"_gbk);
    EXPECT_TRUE(p.hasPaging);
    EXPECT_EQ(p.current, 2);
    EXPECT_EQ(p.total, 3);
    EXPECT_EQ(CategoryPageText(p.current, p.total), "共 2 / 3页"_gbk);
}

// The paging line is counted only when it lies inside the cut and the cut also holds at least one
// row.
TEST_F(CategoryParse, PagingOnlyCountsInsideTheCutAndOnlyForAPageWithRows) {
    const std::string one =
        row("/Book/1/Index.aspx", "甲", "/Html/Book/0/1/10001.shtml", "一", "乙", "d", "s");
    struct Case {
        const char* name;
        std::string page;
        size_t rows;
        bool hasPaging;
    } cases[] = {
        {"paging beyond the end marker", page(one, paging("1", "3")), 1, false},
        {"paging without rows", page(paging("1", "3")), 0, false},
        {"rows only before the start marker", Utf8ToGbk(one) + page(paging("1", "3")), 0, false},
        {"rows and paging", page(one + paging("1", "3")), 1, true},
    };
    // Whenever no paging is accepted, both page numbers stay 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CategoryPage p = ParseCategoryPage(c.page, rules);
        EXPECT_EQ(p.rows.size(), c.rows);
        EXPECT_EQ(p.hasPaging, c.hasPaging);
        EXPECT_EQ(p.current, c.hasPaging ? 1 : 0);
        EXPECT_EQ(p.total, c.hasPaging ? 3 : 0);
    }
}

// Only leading digits count. "4页" gives 4, " 7x" gives 7 because its leading blank is skipped,
// text with no digits gives 0, and out-of-range numbers clamp to INT_MAX or INT_MIN.
TEST_F(CategoryParse, PageNumbersAreTheirLeadingDigits) {
    const std::string one =
        row("/Book/1/Index.aspx", "甲", "/Html/Book/0/1/10001.shtml", "一", "乙", "d", "s");
    struct Case {
        std::string current, total;
        int currentNumber, totalNumber;
    } cases[] = {
        {"3", "12", 3, 12},
        {"4页", " 7x", 4, 7},
        {"第一", "", 0, 0},
        {"99999999999", "-99999999999", INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current + " / " + c.total);
        const CategoryPage p = ParseCategoryPage(page(one + paging(c.current, c.total)), rules);
        // hasPaging is true even when neither number parses, because the paging line itself was
        // found.
        EXPECT_TRUE(p.hasPaging);
        EXPECT_EQ(p.current, c.currentNumber);
        EXPECT_EQ(p.total, c.totalNumber);
    }
}

// A content key that holds only the start text has no end to cut to, so the whole parse comes back
// empty.
TEST_F(CategoryParse, AContentKeyWithoutItsEndMarkerFindsNothing) {
    const std::string whole =
        page(row("/Book/1/Index.aspx", "甲", "/Html/Book/0/1/10001.shtml", "一", "乙", "d", "s") +
             paging("1", "3"));
    // The default key finds the row first, so the empty result below comes only from changing the
    // key.
    ASSERT_EQ(ParseCategoryPage(whole, rules).rows.size(), 1u);
    rules.contentPair = "书籍列表</strong></li>"_gbk;
    const CategoryPage p = ParseCategoryPage(whole, rules);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_FALSE(p.hasPaging);
}

// Forward is enabled only while current < total. Backward is off only on page 1, so a page past
// the total still pages back. 0 of 0, which a failed load leaves, enables only backward, and a
// current below 1 with a positive total gives no value at all.
TEST(CategoryPaging, ButtonsFollowTheLoadedPage) {
    struct Case {
        int current, total;
        std::optional<PagingButtons> buttons; // backward (首 页, 上一页), forward (下一页, 尾 页)
    } cases[] = {
        {1, 1, PagingButtons{false, false}},
        {1, 3, PagingButtons{false, true}},
        {2, 3, PagingButtons{true, true}},
        {3, 3, PagingButtons{true, false}},
        {5, 3, PagingButtons{true, false}},
        {0, 0, PagingButtons{true, false}},
        {0, 3, std::nullopt},
        {-1, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " / " + std::to_string(c.total));
        const std::optional<PagingButtons> b = CategoryPagingButtons(c.current, c.total);
        // Presence is compared first, so the fields are read only when both sides hold buttons.
        ASSERT_EQ(b.has_value(), c.buttons.has_value());
        if (b) {
            EXPECT_EQ(b->backward, c.buttons->backward);
            EXPECT_EQ(b->forward, c.buttons->forward);
        }
    }
}

// Starts the demo site on any free port and rewrites the rules to that port before each test.
class CategoryListings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
    }
    // Reads the rules again on every load, so a rule changed during a test takes effect on the
    // next page.
    CategoryPage load(int category, int page) {
        const CategoryRules rules = ReadCategoryRules();
        return ParseCategoryPage(FetchPageText(CategoryAddress(rules, category, page)), rules);
    }
    static std::vector<std::string> titles(const CategoryPage& p) {
        std::vector<std::string> out;
        for (const CategoryRow& r : p.rows) {
            out.push_back(r.title);
        }
        return out;
    }
    test::TempHome home;
    demo::DemoSite site;
};

// Every tree item, including the root and the other id-0 entries, must list three non-empty pages
// with no title repeated across them.
TEST_F(CategoryListings, EveryCategoryOfTheTreeListsThreePagesOfBooks) {
    for (const CategoryItem& item : CategoryItems()) {
        SCOPED_TRACE(GbkToUtf8(item.name));
        std::vector<std::string> seen;
        for (int page = 1; page <= 3; ++page) {
            const CategoryPage p = load(item.id, page);
            ASSERT_FALSE(p.rows.empty()) << page;
            EXPECT_EQ(p.current, page);
            EXPECT_EQ(p.total, 3);
            for (const CategoryRow& r : p.rows) {
                EXPECT_FALSE(r.id.empty());
                // rfind with position 0 can only match at the start, so this is a prefix test.
                EXPECT_EQ(r.bookPageUrl.rfind("/Book/", 0), 0u) << r.bookPageUrl;
                EXPECT_EQ(r.newestUrl.rfind("/Html/Book/", 0), 0u) << r.newestUrl;
                EXPECT_NE(r.statusAndDate.find("/2024-"), std::string::npos);
                EXPECT_FALSE(r.author.empty());
                seen.push_back(r.title);
            }
        }
        // After sorting, any duplicate titles sit side by side, and adjacent_find returns end only
        // when there are none.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()); // no book twice
    }
}

// Reading another site's rule must not move the listing address: it is always built from site 0's
// base. Page 0 turns into page=1 in the query.
TEST_F(CategoryListings, TheAddressIsSiteZerosWhateverSiteWasReadLast) {
    (void)ReadRule("普通信息"_gbk, "网站地址"_gbk, "", kSiteKanshuzhan);
    const CategoryRules rules = ReadCategoryRules();
    EXPECT_EQ(SiteBaseAddress(), rules.siteBase);
    EXPECT_EQ(CategoryAddress(rules, 12, 0),
              "http://rdzw.localhost:" + std::to_string(site.port()) +
                  "//Book/ShowBookList.aspx?tclassid=12&page=1");
    // The site's own short address of a first page lists the same books.
    const CategoryPage shortForm = ParseCategoryPage(
        FetchPageText("http://rdzw.localhost:" + std::to_string(site.port()) + "/Book/LN/12.aspx"),
        rules);
    // The short form must match page 1 exactly, and page 2 must differ, so the comparison cannot
    // pass just because every page is the same.
    EXPECT_EQ(titles(shortForm), titles(load(12, 1)));
    EXPECT_NE(titles(load(12, 2)), titles(load(12, 1)));
}

} // namespace
