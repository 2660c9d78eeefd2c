/*
 * Tests search on the demo site. EncodeKeyword percent-encodes a GBK keyword, SearchAddress builds
 * the query from a site's search rules, a search mode, the encoded keyword and a page, and
 * ParseSearchPage fills each SearchRow the way that site's rules say. The fixture starts the demo
 * site and points every site's rules at its port.
 */
#include "discover/search_page.h"
#include "net/http_client.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Only ASCII letters and digits pass through; every other byte becomes %XX in upper-case hex, one
// byte at a time, so both bytes of a GBK character are encoded.
TEST(SearchKeyword, LettersAndDigitsStayAndEveryOtherByteIsEncoded) {
    struct Case {
        const char* name;
        std::string text, encoded;
    } cases[] = {
        {"letters and digits", "Ab9", "Ab9"},
        {"a blank", "a b", "a%20b"},
        {"a line feed", "\n", "%0A"},
        {"a Chinese character", "传"_gbk, "%B4%AB"},
        // The second byte of 丂 (81 40) is "@", of 乣 (81 78) the letter "x": encoded all the same.
        {"a second byte that looks like a letter", "\x81\x78", "%81%78"},
        {"punctuation", "a&b=c", "a%26b%3Dc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeKeyword(c.text), c.encoded);
    }
}

class SearchPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
    }
    // Keeps the last address so that a test can check the query it sent.
    SearchPage search(int siteIndex, SearchBy by, const char* keyword, int page = 1) {
        const SearchRules rules = ReadSearchRules(siteIndex);
        address = SearchAddress(rules, by, EncodeKeyword(Utf8ToGbk(keyword)), page);
        return ParseSearchPage(FetchPageText(address), rules, siteIndex);
    }
    test::TempHome home;
    demo::DemoSite site;
    std::string address;
};

// Site 0 fills the book page and the newest chapter but no category, newest link or introduction.
// Site 1 puts the directory itself in directoryUrl and ends its book page address in <id>.html.
TEST_F(SearchPages, EachSiteFillsTheTenColumnsItsOwnWay) {
    const SearchPage zero = search(0, SearchBy::Author, "青云客");
    ASSERT_EQ(zero.rows.size(), 5u);
    EXPECT_EQ(zero.current, 1); // the page numbers are found on site 0 too
    EXPECT_EQ(zero.total, 2);
    const SearchRow& a = zero.rows[0];
    EXPECT_EQ(a.author, "青云客"_gbk);
    EXPECT_EQ(a.site, "0");
    EXPECT_FALSE(a.id.empty());
    EXPECT_NE(a.bookPageUrl.find("/Book/" + a.id + "/"), std::string::npos) << a.bookPageUrl;
    EXPECT_NE(a.directoryUrl.find("/Html/Book/"), std::string::npos); // the newest chapter
    EXPECT_NE(a.newestAndDate.find('/'), std::string::npos);
    EXPECT_TRUE(a.category.empty() && a.newestUrl.empty() && a.introduction.empty());

    const SearchPage one = search(1, SearchBy::Author, "听潮生", 2);
    ASSERT_EQ(one.rows.size(), 4u);
    EXPECT_EQ(one.current, 2);
    EXPECT_EQ(one.total, 2);
    const SearchRow& b = one.rows[0];
    EXPECT_EQ(b.author, "听潮生"_gbk);
    EXPECT_EQ(b.site, "1");
    EXPECT_NE(b.bookPageUrl.find("/bookinfo/"), std::string::npos) << b.bookPageUrl;
    EXPECT_EQ(b.directoryUrl.back(), '/'); // site 1 gives the directory itself
    // The position of id + ".html" plus the id's length plus 5 (the length of ".html") equals the
    // size only when the address ends there.
    EXPECT_EQ(b.bookPageUrl.find(b.id + ".html") + b.id.size() + 5, b.bookPageUrl.size());
}

// A hero search is sent as an author search. A title with a single hit comes back as a book page
// with no rows and no page numbers, while a title with no hit is neither.
TEST_F(SearchPages, TheHeroSearchesByAuthorAndASingleTitleHitIsABookPage) {
    EXPECT_EQ(search(1, SearchBy::Hero, "听潮生").rows.size(), 5u);
    EXPECT_NE(address.find("searchtype=author"), std::string::npos) << address;

    const SearchPage single = search(1, SearchBy::Title, "雪夜归人");
    EXPECT_TRUE(single.bookPage);
    EXPECT_TRUE(single.rows.empty());
    EXPECT_EQ(single.current, 0);

    const SearchPage none = search(0, SearchBy::Title, "无此书名");
    EXPECT_FALSE(none.bookPage);
    EXPECT_TRUE(none.rows.empty());
}

} // namespace
