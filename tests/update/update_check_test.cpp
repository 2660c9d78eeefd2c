/*
 * These tests check how the GBK update page and the announcement block are parsed. `updatePage`
 * builds a page with key=value fields, each ended by `@@@` and joined by `<br>`, between start and
 * end markers. `ParseUpdatePage` turns the page into an `UpdateInfo`. `DecideUpdate` compares it
 * with the current version "2.41" to choose an action, and `UpdateQuestion` formats the text shown
 * to the user. `ParseAnnouncement` splits a marked block into lines and a status.
 */
#include "text/gbk_convert.h"
#include "update/update_check.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// The whole page is converted to GBK, since the parser reads GBK bytes. The default notes include
// a `<p>` pair, so paragraph tags are tested on every page.
std::string updatePage(const std::string& version, const std::string& mode,
                       const std::string& forced,
                       const std::string& notes = "修正<p>新增</p>加快") {
    return Utf8ToGbk("<html><body>////开始<br>最新版=" + version +
                     "@@@<br>下载地址=http://x/u.zip@@@<br>"
                     "下载方式=" +
                     mode + "@@@<br>更新说明=" + notes + "@@@<br>强制更新=" + forced +
                     "@@@<br>签名=c2ln@@@<br>////结束</body></html>");
}

// Versions are compared as numbers. "2.4100000001" differs from "2.41" by 1e-10, which is within
// 1e-7, so it counts as the same version. A newer unforced version asks. A newer forced one acts
// on the download mode, and an unknown mode is ignored. An older one stays up to date even when
// forced, and a page without both markers gives `None`.
TEST(UpdatePage, TheVersionRuleAndTheActionItLeadsTo) {
    struct Case {
        const char* name;
        std::string page;
        UpdateAction action;
    } cases[] = {
        {"the same version", updatePage("2.41", "下载文件", "否"), UpdateAction::UpToDate},
        {"a newer version asks", updatePage("2.5", "下载文件", "否"), UpdateAction::Ask},
        {"a line break after the version", updatePage("2.41<br>", "下载文件", "否"),
         UpdateAction::UpToDate},
        {"within 1e-7", updatePage("2.4100000001", "下载文件", "否"), UpdateAction::UpToDate},
        {"an older version", updatePage("1.9", "打开网页", "是"), UpdateAction::UpToDate},
        {"forced, open the page", updatePage("3", "打开网页", "是"), UpdateAction::Open},
        {"forced, download", updatePage("3", "下载文件", "是"), UpdateAction::Download},
        {"forced, a mode nobody knows", updatePage("3", "邮寄光盘", "是"), UpdateAction::Ignore},
        {"no end marker", Utf8ToGbk("////开始最新版=9@@@"), UpdateAction::None},
        {"no page at all", "", UpdateAction::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideUpdate(ParseUpdatePage(c.page), "2.41"), c.action);
    }
}

TEST(UpdatePage, FieldsAndTheQuestionText) {
    const UpdateInfo info = ParseUpdatePage(updatePage("2.5", "下载文件", "否"));
    EXPECT_EQ(info.latestVersion, "2.5");
    EXPECT_EQ(info.downloadUrl, "http://x/u.zip");
    EXPECT_EQ(info.downloadMode, "下载文件"_gbk);
    EXPECT_EQ(info.forced, "否"_gbk);
    EXPECT_EQ(info.signature, "c2ln");
    // Both `<p>` and `</p>` become CRLF, so "修正<p>新增</p>加快" yields three lines.
    EXPECT_EQ(info.releaseNotes, "修正\r\n新增\r\n加快"_gbk); // three lines
    EXPECT_EQ(UpdateQuestion(info, "2.41"),
              "当前版本：2.41\r\n最新版本：2.5\r\n更新内容：\r\n修正\r\n新增\r\n加快"_gbk);
    // "<br>" goes before the other keys are read, in any letter case.
    EXPECT_EQ(ParseUpdatePage(Utf8ToGbk("////开始下载方式=下载<BR>文件@@@////结束")).downloadMode,
              "下载文件"_gbk);
}

TEST(Announcement, LinesAndStatusFromTheBlock) {
    // This list is passed as the second argument of `ParseAnnouncement`. The last case shows
    // `&amp;` turning into `&` with it.
    const std::string list = "&nbsp;%& |&amp;%&&";
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> lines;
        std::string status;
    } cases[] = {
        {"two lines and a status",
         "========公告开始公告内容=第一行|第二行@@@状态内容=欢迎@@@公告结束========",
         {"第一行", "第二行"},
         "欢迎"},
        {"an empty line between",
         "========公告开始公告内容=a||b@@@公告结束========",
         {"a", "", "b"},
         ""},
        {"an empty announcement",
         "========公告开始公告内容=@@@状态内容=x@@@公告结束========",
         {},
         "x"},
        {"a trailing bar", "========公告开始公告内容=a|@@@公告结束========", {"a"}, ""},
        {"markers in the wrong order", "公告结束========公告内容=a@@@========公告开始", {}, ""},
        {"entities turn into text",
         "========公告开始公告内容=a&amp;b@@@公告结束========",
         {"a&b"},
         ""},
    };
    // Bars split the content into lines. An empty line between two bars is kept, while a trailing
    // bar adds no empty line. Empty content gives no lines, and an end marker that comes before
    // the start marker gives neither lines nor status.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages go in as GBK. Lines and status are converted back to UTF-8 only so they can be
        // compared with the case table.
        const Announcement a = ParseAnnouncement(Utf8ToGbk(c.page), list);
        std::vector<std::string> lines;
        for (const std::string& line : a.lines) {
            lines.push_back(GbkToUtf8(line));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(GbkToUtf8(a.status), c.status);
    }
}

} // namespace
