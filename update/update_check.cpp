/*
 * Reads the maker's update and announcement pages, both GBK text, by cutting out a marked block
 * and then taking each key's value from it. ParseUpdatePage fills an UpdateInfo, and DecideUpdate
 * turns it into an action: no block gives None, a version that is not newer gives UpToDate, a
 * forced update goes to ActionForMode, and any other newer version asks. ParseAnnouncement runs
 * both of its values through the program's HTML replacement list. Both page addresses start from
 * one site base: the environment's value when it is set and not empty, the built-in home page
 * otherwise.
 */
#include "update/update_check.h"

#include "platform/program_version.h"
#include "rules/extraction.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <cstdlib>

namespace lanxi {

using namespace literals;

namespace {

std::string makerSite() {
    // The value is used as given, with no "/" added, so it must end in "/" for the page names to
    // join onto it.
    if (const char* site = std::getenv("LANXI_MAKER_SITE"); site && *site) {
        return site;
    }
    return kMakerHomePage;
}

std::string item(std::string_view block, std::string_view key) {
    // Each value is the text between its key and the next "@@@" in the block.
    return ExtractBetween(block, key, "@@@");
}

} // namespace

std::string UpdateInfoAddress() {
    return makerSite() + "update.html";
}

std::string AnnouncementAddress() {
    return makerSite() + "notice.html";
}

UpdateInfo ParseUpdatePage(std::string_view page) {
    UpdateInfo info;
    info.block = ExtractBetween(page, "////开始"_gbk, "////结束"_gbk);
    // The version is read before "<br>" goes, as the page has it.
    info.latestVersion = item(info.block, "最新版="_gbk);
    // Only this copy loses every "<br>". info.block keeps the page's text, so DecideUpdate's
    // emptiness test sees the block as the page had it.
    const std::string block = ReplaceEach(info.block, "<br>", "");
    info.downloadUrl = item(block, "下载地址="_gbk);
    info.downloadMode = item(block, "下载方式="_gbk);
    // Paragraph marks in the notes become CR LF so the question box shows them as line breaks.
    info.releaseNotes = ReplaceEach(item(block, "更新说明="_gbk), "<br>|<p>|</p>", "\r\n");
    info.forced = item(block, "强制更新="_gbk);
    info.signature = item(block, "签名="_gbk);
    return info;
}

bool IsNewerVersion(std::string_view latestVersion, std::string_view programVersion) {
    // Both sides are read as numbers and compared with a tolerance, so only a lead above 1e-7
    // counts as newer. For example, 2.31 against 2.3 leads by 0.01 and is newer, while equal
    // values are not.
    return gbk::number(latestVersion) - gbk::number(programVersion) > 1e-7;
}

UpdateAction ActionForMode(const UpdateInfo& info) {
    if (info.downloadMode == "打开网页"_gbk) {
        return UpdateAction::Open;
    }
    if (info.downloadMode == "下载文件"_gbk) {
        return UpdateAction::Download;
    }
    // Any other mode, an empty one included, is Ignore rather than a guess.
    return UpdateAction::Ignore;
}

UpdateAction DecideUpdate(const UpdateInfo& info, std::string_view programVersion) {
    if (info.block.empty()) {
        return UpdateAction::None;
    }
    if (!IsNewerVersion(info.latestVersion, programVersion)) {
        return UpdateAction::UpToDate;
    }
    // Only the exact value "是" forces the update. Any other text, empty included, leads to Ask.
    return info.forced == "是"_gbk ? ActionForMode(info) : UpdateAction::Ask;
}

std::string UpdateQuestion(const UpdateInfo& info, std::string_view programVersion) {
    return "当前版本："_gbk + std::string(programVersion) + "\r\n最新版本："_gbk +
           info.latestVersion + "\r\n更新内容：\r\n"_gbk + info.releaseNotes;
}

Announcement ParseAnnouncement(std::string_view page, std::string_view htmlFilter) {
    const std::string block = ExtractBetween(page, "========公告开始"_gbk, "公告结束========"_gbk);
    Announcement a;
    const std::string notice = ApplyHtmlFilterList(item(block, "公告内容="_gbk), htmlFilter);
    a.lines = gbk::split(notice, "|");
    a.status = ApplyHtmlFilterList(item(block, "状态内容="_gbk), htmlFilter);
    return a;
}

} // namespace lanxi
