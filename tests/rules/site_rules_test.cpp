/*
 * Tests the per-site rule files: the default rule texts for sites 0 and 1, how a read writes a
 * missing file from those defaults, how values and the filter list are read and written, and which
 * site an address belongs to. Each test runs inside its own TempHome, and the tests assert that no
 * rule file exists when they begin. ReadRule also records a base address per thread, which
 * SiteBaseAddress reports and BookPageUrl builds on when no site is given.
 */
#include "platform/paths.h"
#include "rules/filter_list.h"
#include "rules/site_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// The TempHome lives as long as the test, so every rule path resolves under it and no file left by
// another test is present.
class SiteRules : public ::testing::Test {
protected:
    test::TempHome home;
};

TEST_F(SiteRules, DefaultTextsAreGbkWithCrLfAndNoFinalLineBreak) {
    for (int site : {0, 1}) {
        SCOPED_TRACE("site " + std::to_string(site));
        std::string_view text = DefaultRuleText(site);
        ASSERT_FALSE(text.empty());
        // The last two bytes must not be CR LF, because the default text ends without a final line
        // break.
        EXPECT_NE(text.substr(text.size() - 2), "\r\n");
        // Splitting on CRLF leaves any lone CR or LF inside a line, and the loop below catches
        // them there.
        std::vector<std::string> lines = gbk::split(text, "\r\n");
        EXPECT_EQ(lines.front(), "[普通信息]"_gbk);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in site " << site;
            EXPECT_EQ(line.find('\r'), std::string::npos) << "bare CR in site " << site;
        }
        EXPECT_EQ(lines.size(), site == 0 ? 47u : 45u);
        // The blank before CRLF after the login address is part of the expected bytes, so trimming
        // the default text would fail this check.
        EXPECT_NE(
            gbk::find(text, "登录提交地址=/login.php?do=submit&jumpurl=%2Findex.php \r\n"_gbk), -1);
        EXPECT_NE(
            gbk::find(
                text,
                "\r\n<!--html过滤词，规则 \"被替换词%&替换后词\" 换行用\"#换行表示-->\r\n"_gbk),
            -1);
    }
    // Site 2 has no default text, although ReadRule treats site numbers above one as site 0.
    EXPECT_TRUE(DefaultRuleText(2).empty());
}

TEST_F(SiteRules, MissingFilesAreWrittenByteForByteOnFirstRead) {
    for (int site : {0, 1}) {
        SCOPED_TRACE("site " + std::to_string(site));
        ASSERT_FALSE(std::filesystem::exists(RulePath(site)));
        // Any read creates the missing file, even a read for a key the caller may not need.
        ReadRule("书籍内容"_gbk, "章节书名"_gbk, "", site);
        EXPECT_EQ(test::ReadBytes(RulePath(site)), DefaultRuleText(site));
    }
    // Removing the file again shows that it is recreated by every read that finds it missing, and
    // not only by the first read.
    std::filesystem::remove(RulePath(1));
    ReadRule("anything", "at all", "", 1);
    EXPECT_EQ(test::ReadBytes(RulePath(1)), DefaultRuleText(1));
}

TEST_F(SiteRules, DefaultValuesReadBack) {
    struct Case {
        int site;
        std::string section, key, expected;
    } cases[] = {
        {1, "书籍内容", "章节书名", "<title>(.*?)-(.*?)最新章节-看书站</title>"},
        {0, "书籍内容", "章节书名", "<title>(.*?)最新章节， (.*?)- RD中文网</title>"},
        {0, "普通信息", "网站地址", "http://rdzw.localhost:8733/"},
        {1, "普通信息", "网站地址", "http://kanshuzhan.localhost:8733"},
        {1, "书页采集", "初级内容",
         "<td width=\"80%\" align=\"center\" valign=\"middle\">|"
         "http://search.localhost/baidu?tn=lvdan_pg&word="},
        {0, "普通信息", "登录提交地址", "/login.php?do=submit&jumpurl=%2Findex.php"},
        {1, "书籍目录", "目录初级内容",
         "+到雅虎收藏</a></li>|<center><script language=\"javascript\" type=\"text/javascript\""},
        {1, "分类采集", "分类地址示例", ""},
        {0, "书页采集", "书页地址示例", "/Book/<%id%>/Index.aspx"},
    };
    // Sections and keys are written here in UTF-8, converted to GBK for the lookup, and the answer
    // is converted back. The "none" default never appears: 分类地址示例 exists in the file with an empty
    // value, so its case expects "".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.site) + " " + c.section + " " + c.key);
        EXPECT_EQ(GbkToUtf8(ReadRule(Utf8ToGbk(c.section), Utf8ToGbk(c.key), "none", c.site)),
                  c.expected)
            << c.site << " " << c.section << " " << c.key;
    }
    // The TAB inside the two long site-1 patterns survives.
    EXPECT_NE(ReadRule("搜索书籍"_gbk, "搜索规则"_gbk, "", 1).find("</td>\t<tdclass"),
              std::string::npos);
    EXPECT_NE(ReadRule("分类采集"_gbk, "分类规则"_gbk, "", 1).find("</td>\t<td class"),
              std::string::npos);
    // Site 0's list is site 1's list plus four items.
    std::string list0 = ReadRule("普通信息"_gbk, "HTML", "", 0);
    std::string list1 = ReadRule("普通信息"_gbk, "HTML", "", 1);
    // rfind(list1, 0) returning 0 is a prefix test, so list0 must begin with exactly the bytes of
    // list1.
    EXPECT_EQ(list0.rfind(list1, 0), 0u);
    EXPECT_EQ(gbk::split(list0.substr(list1.size()), "|").size(), 4u);
}

TEST_F(SiteRules, SiteNumbersAboveOneMeanTheDefaultSiteAndNegativeOnesNothing) {
    // Site 5 reads site 0's values but has no path. Site -1 returns "" even when a default is
    // given, leaves the base address empty and creates no site 1 file.
    EXPECT_EQ(ReadRule("普通信息"_gbk, "网站地址"_gbk, "", 5), "http://rdzw.localhost:8733/");
    EXPECT_EQ(RulePath(5), std::filesystem::path());
    EXPECT_EQ(ReadRule("普通信息"_gbk, "网站地址"_gbk, "fallback", -1), "");
    EXPECT_EQ(SiteBaseAddress(), "");
    EXPECT_FALSE(std::filesystem::exists(RulePath(1)));
}

TEST_F(SiteRules, EveryReadSeesTheFileAsItIsNowAndSetsTheBaseAddress) {
    ReadRule("x", "y", "", 1);
    EXPECT_EQ(SiteBaseAddress(), "http://kanshuzhan.localhost:8733");
    std::string edited = test::ReadBytes(RulePath(1));
    // The appended section follows the file's CRLF style with spaces around = and trailing blanks.
    // The reads below show that the key matches regardless of case and that the blanks and quotes
    // are stripped from the value.
    edited += "\r\n[extra]\r\nkey = \"quoted value\"   ";
    test::WriteBytes(RulePath(1), edited);
    EXPECT_EQ(ReadRule("extra", "KEY", "", 1), "quoted value");
    EXPECT_EQ(ReadRule("extra", "missing", "the default", 1), "the default");
    // Reading site 0 afterwards switches the base address, so the base always belongs to the site
    // of the latest read.
    ReadRule("x", "y", "", 0);
    EXPECT_EQ(SiteBaseAddress(), "http://rdzw.localhost:8733/");
    // An existing file is never replaced by the defaults.
    EXPECT_EQ(test::ReadBytes(RulePath(1)), edited);
}

TEST_F(SiteRules, EachThreadSeesTheBaseAddressOfItsOwnLastRead) {
    ReadRule("x", "y", "", 0);
    std::string seenByWorker;
    // The worker reads site 1 while the main thread keeps site 0's base from its own earlier read,
    // so each thread has its own base address.
    std::thread worker([&] {
        ReadRule("x", "y", "", 1);
        seenByWorker = SiteBaseAddress();
    });
    worker.join();
    EXPECT_EQ(seenByWorker, "http://kanshuzhan.localhost:8733");
    EXPECT_EQ(SiteBaseAddress(), "http://rdzw.localhost:8733/");
}

// The default text with its [普通信息] HTML value replaced.
std::string defaultsWithList(int site, const std::string& value) {
    const std::string text(DefaultRuleText(site));
    // Adding 7 skips "\r\nHTML=", so start is the first byte of the value. The value ends at the
    // next CRLF, which is kept in the result.
    const size_t start = text.find("\r\nHTML=") + 7;
    return text.substr(0, start) + value + text.substr(text.find("\r\n", start));
}

TEST_F(SiteRules, AWriteRecreatesAMissingFileFromTheDefaultsAndChangesOnlyItsValue) {
    for (int site : {0, 1}) {
        SCOPED_TRACE("site " + std::to_string(site));
        ASSERT_FALSE(std::filesystem::exists(RulePath(site)));
        // A write to a missing file first lays down the whole default text and then replaces only
        // the HTML value.
        ASSERT_TRUE(WriteFilterList(site, "甲%&乙|"_gbk));
        EXPECT_EQ(test::ReadBytes(RulePath(site)), defaultsWithList(site, "甲%&乙|"_gbk));
        EXPECT_EQ(ReadFilterList(site), "甲%&乙|"_gbk);
    }
    // An existing file is never replaced by the defaults: its edits stay.
    const std::string edited = test::ReadBytes(RulePath(1)) + "\r\n[extra]\r\nkey=1";
    test::WriteBytes(RulePath(1), edited);
    // The edited file ends in key=1, and the write is expected to change only that last byte to 2.
    ASSERT_TRUE(WriteRule("extra", "key", "2", 1));
    EXPECT_EQ(test::ReadBytes(RulePath(1)), edited.substr(0, edited.size() - 1) + "2");
    // A negative site number refuses the write.
    EXPECT_FALSE(WriteRule("extra", "key", "3", -1));
}

TEST_F(SiteRules, LineBreaksInAFilterListAreStoredAsTheListsMark) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"a%&b\r\nc%&d", "a%&b#换行c%&d"},
        {"a%&b\nc%&d|", "a%&b#换行c%&d|"},
        {"a%&b\rc", "a%&b#换行c"},
        {"a\r\n\r\nb\n\rc", "a#换行#换行b#换行#换行c"},
        {"\n", "#换行"},
    };
    // Each break, whether CRLF, a lone LF or a lone CR, becomes one #换行. In the fourth case two
    // CRLFs give two marks, and LF followed by CR also gives two marks, since that pair is not
    // CRLF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(WriteFilterList(0, Utf8ToGbk(c.typed)));
        EXPECT_EQ(test::ReadBytes(RulePath(0)), defaultsWithList(0, Utf8ToGbk(c.stored)));
    }
}

TEST_F(SiteRules, AnAddressBelongsToTheSiteThatNamesItsHostElseToTheOneItsNameSays) {
    // Site 1's address is first moved to a mirror host. The cases then cover both a match on the
    // configured host and port and the fallback on kanshuzhan in the host name.
    ASSERT_TRUE(WriteRule("普通信息"_gbk, "网站地址"_gbk, "http://mirror.example:8080", 1));
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"http://MIRROR.example:8080/files/1.html", 1}, // site 1's own host, any case
        {"http://mirror.example/files/1.html", 0},      // another port is another host
        {"https://www.kanshuzhan.localhost/x.html", 1}, {"http://KanShuZhan.example/x.html", 1},
        {"http://rdzw.localhost:8733/Html/1.shtml", 0}, {"/Html/Book/1/1.shtml", std::nullopt},
        {"kanshuzhan.localhost/x.html", std::nullopt},
    };
    for (const auto& [address, site] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(SiteOfAddress(address), site);
    }
}

TEST_F(SiteRules, BookPageUrlUsesTheIdPrefixAndTheSiteBase) {
    // When the site is given, the base is site 1's own address and the path uses the /bookinfo/
    // template with a folder taken from the id.
    const BookPageAddress a = BookPageUrl("12345", "1", true);
    EXPECT_EQ(a.url, "http://kanshuzhan.localhost:8733/bookinfo/1/12345.html");
    EXPECT_EQ(a.siteBase, "http://kanshuzhan.localhost:8733");
    EXPECT_EQ(BookPageUrl("789", "1", true).url,
              "http://kanshuzhan.localhost:8733/bookinfo/0/789.html");
    EXPECT_EQ(BookPageUrl("1234", "1", true).url,
              "http://kanshuzhan.localhost:8733/bookinfo/1/1234.html");

    // Without a given site the base is whatever was read last; the template still follows
    // the site number passed in.
    ReadRule("x", "y", "", 0);
    const BookPageAddress b = BookPageUrl("123", "1", false);
    // The double slash appears because site 0's base ends in / and the template starts with /, so
    // the two are joined as they stand.
    EXPECT_EQ(b.url, "http://rdzw.localhost:8733//bookinfo/0/123.html");
    EXPECT_EQ(b.siteBase, "http://rdzw.localhost:8733/");
    EXPECT_EQ(BookPageUrl("55", "0", true).url, "http://rdzw.localhost:8733//Book/55/Index.aspx");
}

} // namespace
