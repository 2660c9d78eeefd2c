#include "rules/site_page.h"

#include "discover/search_page.h"
#include "rules/site_rules.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// GB18030 bytes of U+20000 (𠀀) and of U+FFFD.
const std::string kRareGb18030 = "\x95\x32\x82\x36";
const std::string kReplacement = "\x84\x31\xA4\x37";

PageCharset rule(const char* utf8Value) {
    return ParsePageCharset(Utf8ToGbk(utf8Value));
}

TEST(SitePage, TheRuleValueNamesTheCharsetOrAsksForDetection) {
    EXPECT_EQ(rule("").name, "GBK");
    EXPECT_EQ(rule(" gb2312 ").name, "GBK");
    EXPECT_EQ(rule("UTF-8").name, "UTF-8");
    EXPECT_FALSE(rule("Big5").unknown);
    EXPECT_TRUE(rule(" 自动 ").automatic);
    const PageCharset unknown = rule("no-such-charset");
    EXPECT_TRUE(unknown.unknown);
    EXPECT_EQ(unknown.name, "no-such-charset");
}

TEST(SitePage, DetectionTakesTheHeaderThenTheMetaTagThenTheBytes) {
    const std::string utf8Page = "<html><head><title>\xE4\xB8\xAD</title>";
    const std::string gbkPage = "<html><head><title>" + "中文"_gbk + "</title>";
    const std::string farMeta = std::string(4100, ' ') + "<meta charset=\"big5\">";
    struct Case {
        const char* rule;
        std::string headers;
        std::string body;
        std::string charset;
    };
    const Case cases[] = {
        // A named charset wins over whatever the header and the page say.
        {"", "Content-Type: text/html; charset=utf-8\r\n", utf8Page, "GBK"},
        {"UTF-8", "Content-Type: text/html; charset=gbk\r\n", gbkPage, "UTF-8"},
        {"no-such-charset", "Content-Type: text/html; charset=utf-8\r\n", utf8Page, "GBK"},
        // 自动: the header first...
        {"自动", "Server: x\r\ncontent-type: text/html;charset=\"UTF-8\"\r\n", gbkPage, "utf-8"},
        {"自动", "Content-Type: text/html; charset=GB2312\r\n", utf8Page, "gb2312"},
        // ...then a meta tag in the first 4 KB...
        {"自动", "Content-Type: text/html\r\n", "<head><META Charset='Big5'>" + gbkPage, "big5"},
        {"自动", "", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />",
         "gbk"},
        {"自动", "Content-Type: text/html; charset=x-unheard-of\r\n",
         "<meta charset=\"utf-8\">" + gbkPage, "utf-8"},
        // ...then the bytes.
        {"自动", "", farMeta + utf8Page, "UTF-8"},
        {"自动", "", farMeta + gbkPage, "GBK"},
        {"自动", "", "plain ASCII", "UTF-8"},
        // A UTF-8 byte-order mark outweighs what the header says.
        {"自动", "Content-Type: text/html; charset=gbk\r\n", "\xEF\xBB\xBF" + utf8Page, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " | " + c.headers + " | " + c.body.substr(0, 60));
        EXPECT_EQ(EffectivePageCharset(rule(c.rule), c.headers, c.body), c.charset);
    }
}

TEST(SitePage, PagesBecomeTheProgramsTextAndGbkPagesStayByteForByte) {
    const std::string gbkBytes = "<p>" + "读取"_gbk + "\x81\x7F\xFF" + "</p>";
    for (const char* value : {"", "GBK", "自动"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(DecodeSitePage(gbkBytes + std::string("\0tail", 5),
                                 "Content-Type: text/html; charset=gbk\r\n", rule(value)),
                  gbkBytes);
    }
    const std::string utf8 = "\xEF\xBB\xBF<p>\xF0\xA0\x80\x80\xE8\xAF\xBB\xFF</p>";
    const std::string decoded = "<p>" + kRareGb18030 + "读"_gbk + kReplacement + "</p>";
    EXPECT_EQ(DecodeSitePage(utf8, "", rule("UTF-8")), decoded);
    EXPECT_EQ(DecodeSitePage(utf8, "", rule("自动")), decoded);
    // The cut at the first NUL comes after the conversion: UTF-16 is full of zero bytes.
    EXPECT_EQ(DecodeSitePage(std::string("a\0b\0\0\0c\0", 8), "", rule("UTF-16LE")), "ab");
}

TEST(SitePage, AddressesAndKeywordsGoOutInTheSitesCharset) {
    const std::string text = "/s?k=" + "中"_gbk + kRareGb18030;
    EXPECT_EQ(SiteRequestAddress(text, rule("")), text);
    EXPECT_EQ(SiteRequestAddress(text, rule("UTF-8")), "/s?k=\xE4\xB8\xAD\xF0\xA0\x80\x80");
    EXPECT_EQ(SiteRequestAddress(text, rule("自动")), "/s?k=\xE4\xB8\xAD\xF0\xA0\x80\x80");
    struct Case {
        const char* rule;
        std::string keyword;
        std::string encoded;
    };
    const Case cases[] = {
        {"", "中a"_gbk, "%D6%D0a"},
        {"UTF-8", "中a"_gbk, "%E4%B8%ADa"},
        {"自动", kRareGb18030 + "x y", "%F0%A0%80%80x%20y"},
        {"Big5", "中"_gbk, "%A4%A4"},
        // A GBK second byte that looks like a letter is encoded in GBK, never in UTF-8.
        {"UTF-8",
         "\x81\x40"
         "A",
         "%E4%B8%82A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(EncodeSiteKeyword(c.keyword, rule(c.rule)), c.encoded);
    }
}

// The rule file's key read through FetchSitePage against the demo sites: the GBK site reads
// the same whether the key is missing or says 自动, and the UTF-8 twin reads right.
TEST(SitePage, AFetchUsesTheCharsetOfTheSitesRuleFile) {
    test::TempHome home;
    demo::DemoSite site;
    ASSERT_TRUE(site.start(0));
    test::PointRulesAtPort(site.port());
    const std::string port = std::to_string(site.port());
    const std::string gbkChapter =
        "http://kanshuzhan.localhost:" + port + "/files/article/html/4/4321/43210001.html";
    const FetchPageResult before = FetchSitePage(gbkChapter, kSiteKanshuzhan);
    ASSERT_NE(before.text.find("雪夜归人"_gbk), std::string::npos);
    EXPECT_EQ(before.text, FetchPage(gbkChapter).text);
    ASSERT_TRUE(WriteRule("普通信息"_gbk, "网页编码"_gbk, "自动"_gbk, kSiteKanshuzhan));
    EXPECT_EQ(FetchSitePage(gbkChapter, kSiteKanshuzhan).text, before.text);

    const std::string twinChapter =
        "http://utf8.kanshuzhan.localhost:" + port + "/files/article/html/4/4321/43210001.html";
    EXPECT_NE(
        FetchSitePage(twinChapter, kSiteKanshuzhan).text.find("雪夜"_gbk + "\x94\x39\xFC\x36"),
        std::string::npos);
    EXPECT_EQ(FetchSitePage(twinChapter, kSiteRdzw).text.find("雪夜"_gbk + "\x94\x39\xFC\x36"),
              std::string::npos); // site 0 still reads GBK
}

} // namespace
