/*
 * Runs the update check and the announcement against the main window. CheckForUpdate clears
 * leftovers of an earlier update, fetches and parses the update page, and lets DecideUpdate
 * choose. Once a newer version is found the window is hidden, and it is shown again on every path
 * except a hand-over that succeeds, which ends the program through the hooks. FetchAnnouncement
 * appends the announcement's lines to the reading pane and keeps the view at the top. It then puts
 * the status text in the bar and enables the read button.
 */
#include "update/update_ui.h"

#include "net/http_fetch_ui.h"
#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "platform/event_wait_ui.h"
#include "platform/program_version.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "ui/part_status_bar.h"
#include "update/update_files.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWidget>

namespace lanxi {

using namespace literals;

void CheckForUpdate(QWidget* mainWindow, const QString& marker, const UpdateHooks& hooks) {
    CleanUpdateLeftovers();
    ProcessPendingMessages();
    // A page without the marked block, for any reason, ends the check below with no message.
    const UpdateInfo info = ParseUpdatePage(FetchPageTextWaiting(UpdateInfoAddress()));
    UpdateAction action = DecideUpdate(info, kProgramVersion);
    if (action == UpdateAction::None) {
        return;
    }
    if (action == UpdateAction::UpToDate) {
        // Only the reported check, with an empty marker, tells the reader there is nothing newer.
        if (marker.isEmpty()) {
            AppDialogs().message(mainWindow, QStringLiteral("你的是最新版本，无需更新！"),
                                 QString());
        }
        return;
    }
    mainWindow->hide();
    if (action == UpdateAction::Ask) {
        if (!AppDialogs().askYesNo(mainWindow, FromGbkLines(UpdateQuestion(info, kProgramVersion)),
                                   QStringLiteral("发现新版：是否下载最新版？"))) {
            mainWindow->show();
            return;
        }
        // After a Yes, the download mode picks Open, Download or Ignore, as it does directly for a
        // forced update.
        action = ActionForMode(info);
    }
    // Both hooks are optional. Without install, or when it returns false, control falls through to
    // showing the window again.
    if (action == UpdateAction::Download && hooks.install && hooks.install(info)) {
        if (hooks.endProgram) {
            hooks.endProgram();
        }
        return;
    }
    if (action == UpdateAction::Open) {
        AppDialogs().openInBrowser(FromGbk(info.downloadUrl));
    }
    // The browser has the page, the download did not go through, or the mode is one the
    // program does not know: the reader comes back rather than staying hidden for good.
    mainWindow->show();
}

void FetchAnnouncement(ReaderContext& reader) {
    const ReaderControls& ui = reader.controls;
    const Announcement notice = ParseAnnouncement(FetchPageTextWaiting(AnnouncementAddress()),
                                                  ReadRule("普通信息"_gbk, "HTML", ""));
    for (const std::string& line : notice.lines) {
        // A short wait that keeps handling events comes before each line, so the window stays live
        // as the lines go in.
        WaitProcessingMessages(2);
        QTextCursor end(ui.readingPane->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n") + FromGbk(line));
        // The view stays at the top of the text.
        QTextCursor top(ui.readingPane->document());
        ui.readingPane->setTextCursor(top);
    }
    // The status goes to the bar's first part, and the read button is enabled only after every
    // line is in.
    ui.statusBar->setPartText(0, FromGbk(notice.status));
    ui.readButton->setEnabled(true);
}

} // namespace lanxi
