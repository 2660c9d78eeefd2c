#pragma once
// The maker's two pages: the update information (is there a newer version, and how to get
// it) and the announcement (lines for the reading pane, a text for the status bar).
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

// The maker's pages; LANXI_MAKER_SITE (an address ending in "/") stands in for the maker's
// site, for tests and for a maker who moves.
std::string UpdateInfoAddress();   // <maker site>update.html
std::string AnnouncementAddress(); // <maker site>notice.html

// The block of the update page and what it says (GBK).
struct UpdateInfo {
    std::string block;         // between "////开始" and "////结束"; empty: nothing to say
    std::string latestVersion; // 最新版=
    std::string downloadUrl;   // 下载地址=
    std::string downloadMode;  // 下载方式=: "打开网页" or "下载文件"
    std::string releaseNotes;  // 更新说明=, paragraph marks turned into CR LF
    std::string forced;        // 强制更新=: "是" installs without asking
    std::string signature;     // 签名=: base64 Ed25519 signature of the archive
};
UpdateInfo ParseUpdatePage(std::string_view page);

// The page's version is newer when it exceeds ours by more than 1e-7 (both read leniently).
bool IsNewerVersion(std::string_view latestVersion, std::string_view programVersion);

enum class UpdateAction {
    None,     // no block: nothing to say, in both modes
    UpToDate, // not newer
    Ask,      // newer: the question decides
    Open,     // forced: open the download page
    Download, // forced: download and install
    Ignore,   // forced, with a download mode the program does not know
};
UpdateAction DecideUpdate(const UpdateInfo& info, std::string_view programVersion);
// After a Yes (or for a forced update): what the download mode asks for.
UpdateAction ActionForMode(const UpdateInfo& info);

// The question's text (GBK).
std::string UpdateQuestion(const UpdateInfo& info, std::string_view programVersion);

struct Announcement {
    std::vector<std::string> lines; // GBK, in order
    std::string status;
};
// `htmlFilter` is the program's HTML replacement list.
Announcement ParseAnnouncement(std::string_view page, std::string_view htmlFilter);

} // namespace lanxi
