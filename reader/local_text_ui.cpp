/*
 * Loads a local text file into the reader's state and shows one page of it at a time in the
 * reading pane. Opening, with or without the file dialog, stores the converted text and then shows
 * the first page. The reader's buttons call ShowLocalPage to move to the next or previous page.
 * ComputeLocalPage picks the page from the saved position and from the 读取 tag. The page's end
 * offset is written back into that tag, so each move continues from where the last one stopped.
 */
#include "reader/local_text_ui.h"

#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "text/gbk_convert.h"
#include "ui/html_box.h"
#include "ui/part_status_bar.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace lanxi {

using namespace literals;

void OpenLocalText(ReaderContext& reader, const QString& path) {
    // A chapter arriving after the file opened would show over its pages and leave the file's
    // saved position holding the chapter's title.
    if (reader.reading.chapterReads > 0) {
        return;
    }
    reader.controls.bookmarkButton->setEnabled(false);
    // QFile::encodeName turns the path into the file system's byte encoding. An unreadable file
    // leaves the text empty.
    reader.local.text = LoadLocalText(std::filesystem::path(QFile::encodeName(path).toStdString()));
    reader.hooks.showSubject(QStringLiteral("本地图书"));
    ShowLocalPage(reader, PageDirection::First, false);
}

void OpenLocalTextWithDialog(ReaderContext& reader) {
    if (reader.reading.chapterReads > 0) {
        return;
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = AppDialogs().openFile(
        reader.controls.window, QStringLiteral("打开本地TXT小说"),
        QStringLiteral("文本文件（*.txt）|*.txt"), desktop, QStringLiteral("*.txt"));
    if (!path.isEmpty()) {
        OpenLocalText(reader, path);
    }
}

void ShowLocalPage(ReaderContext& reader, PageDirection direction, bool fromCurrent) {
    const ReaderControls& ui = reader.controls;
    LocalTextState& local = reader.local;
    reader.reading.readerBusy = true;
    ui.pageView->hide();
    // The tag "真" marks that a local file, not a chapter, is what the pane holds.
    SetTag(ui.chapterLabel, "真"_gbk);

    // The 读取 tag still holds the end offset of the page shown before, which is the starting point
    // when fromCurrent is set.
    const LocalPage page = ComputeLocalPage(local.text, direction, fromCurrent,
                                            reader.hooks.savedLocalPosition(), Tag(ui.readButton));
    ui.readingPane->setPlainText(FromGbkLines(page.text));
    // Stored so that the next Next or Previous call can page on from this offset.
    SetTag(ui.readButton, std::to_string(page.position));
    ui.readingPane->moveCursor(QTextCursor::Start);

    local.page = page.page;
    local.pageCount = page.pageCount;
    ui.statusBar->setPartText(
        1, QStringLiteral("书页：  %1  /  %2  页").arg(page.page).arg(page.pageCount));
    ui.statusBar->setPartText(2, QString::number(static_cast<qlonglong>(local.text.size())));

    ui.previousButton->setEnabled(true);
    ui.nextButton->setEnabled(true);
    // Each button is enabled first, then disabled at its edge. With one page (page 1 of 1), both
    // end up disabled.
    if (page.page <= 1) {
        ui.previousButton->setEnabled(false);
    }
    if (page.page >= page.pageCount) {
        ui.nextButton->setEnabled(false);
    }
    // On the first page only the next button's caption is set. On the last page (when that is not
    // also page 1) only the previous button's caption is set.
    if (page.page <= 1) {
        ui.nextButton->setText(QStringLiteral("下一章\\&→"));
    } else if (page.page >= page.pageCount) {
        ui.previousButton->setText(QStringLiteral("上一章/&←"));
    }
    reader.reading.readerBusy = false;
}

} // namespace lanxi
