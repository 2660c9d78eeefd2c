/*
 * Reads one chapter page into the reader window. ReadChapter disables the navigation buttons and
 * completes the address with the current site's rules. It then takes the page from the prefetch
 * when one is held for the same address, site and charset, and otherwise fetches it while events
 * run. Finally it parses the page and fills either the reading pane or, for a picture chapter, the
 * page view. The neighbours' addresses go into the tags of 下一章 and 上一章, and state.chapterSite
 * records their site; readNeighbour reads both back later. The other entry commands differ only in
 * where the address comes from and which site index they set before calling ReadChapter.
 */
#include "reader/chapter_ui.h"

#include "net/url.h"
#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "platform/event_wait_ui.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "reader/chapter_page.h"
#include "reader/directory.h"
#include "reader/embedded_page.h"
#include "reader/local_text_ui.h"
#include "rules/extraction.h"
#include "rules/site_page_ui.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "ui/html_box.h"
#include "ui/part_status_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <optional>
#include <string>

namespace lanxi {

using namespace literals;

namespace {

const QString kReadingText = QStringLiteral("正在读取小说数据，请稍后。。。");
const QString kFailureText =
    QStringLiteral("无法读取内容，请确保已连接到网络，如还有问题请到 "
                   "http://lanxi.localhost:8733/bug.html 提交BUG ，我们将尽快解决！");

// Image sources are made absolute against the site base before the page is built, and the start
// page bytes go in as the trailer.
void showImageChapter(ReaderContext& reader, const std::string& siteBase) {
    const ReaderControls& ui = reader.controls;
    ReadingState& state = reader.reading;
    state.chapterContent = AbsoluteImageSources(state.chapterContent, siteBase);
    const std::string page =
        ImageChapterPage(state.workingBook.title, state.workingBook.chapterTitle,
                         state.chapterContent, StartPageBytes());
    // A picture page that cannot be written is still shown from memory.
    (void)WriteFileAtomically(CapturePath(), page);
    ProcessPendingMessages();
    ui.pageView->showPage(FromGbk(page));
    ui.pageView->show();
    ui.pageView->setFocus();
    // The log gets a date line, then the chapter content, joined by CRLF as one block.
    reader.hooks.appendLogText(
        FromGbkLines(FormatImageLogDate(LocalTimeNow()) + "\r\n" + state.chapterContent));
}

// The page for `key`: the one fetched ahead when it is there (waiting for it when it is on its
// way, rather than asking the site twice), else fetched now.
std::string chapterPage(ChapterPrefetch& prefetch, const PrefetchKey& key) {
    if (prefetch.fetching(key)) {
        prefetch.waitFor(key);
    }
    // take drops whatever was held, even a stale page or one for another key, so a later take for
    // the same key finds nothing.
    if (std::optional<std::string> page = prefetch.take(key)) {
        return std::move(*page);
    }
    // Cancels a prefetch for another address, so the direct fetch below never runs alongside it.
    prefetch.discard();
    return FetchSitePageWaiting(key.address, key.charset);
}

} // namespace

std::filesystem::path CapturePath() {
    return TempFilePath("caiji.temp");
}

void ReadChapter(ReaderContext& reader, std::string& address) {
    const ReaderControls& ui = reader.controls;
    ReadingState& state = reader.reading;
    // Counts the whole read: events run while the page is fetched and while a picture
    // chapter is shown.
    struct ReadInProgress {
        int& reads;
        explicit ReadInProgress(int& r) : reads(r) { ++reads; }
        ~ReadInProgress() { --reads; }
        ReadInProgress(const ReadInProgress&) = delete;
        ReadInProgress& operator=(const ReadInProgress&) = delete;
    } inProgress(state.chapterReads);
    state.readerBusy = true;
    // These buttons stay disabled while events run during the fetch, so a click cannot start a
    // second read inside this one.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.bookPageButton), static_cast<QWidget*>(ui.directoryButton),
          static_cast<QWidget*>(ui.previousButton), static_cast<QWidget*>(ui.nextButton),
          static_cast<QWidget*>(ui.readButton)}) {
        w->setEnabled(false);
    }
    ui.pageView->hide();
    ui.openItem->setVisible(false);
    reader.hooks.saveLocalPosition();
    if (ui.window->isMinimized()) {
        ui.window->showNormal();
    }
    ui.statusBar->setPartText(1, QString());
    ui.statusBar->setPartText(2, QString());
    ui.readingPane->setPlainText(kReadingText);

    // Site, rules and charset are taken once, before any events run, and they are used both for
    // this read and for the prefetch key at the end.
    const int site = state.currentSiteIndex;
    state.chapterSite = site; // the site of the neighbours this read puts on the buttons
    const ChapterRules rules = ReadChapterRules(site);
    const PageCharset charset = ReadPageCharset(site);
    // The key is built from the completed address. The prefetch at the end also completes nextUrl,
    // so a later 下一章 click finds a matching key even when the tag held a relative address.
    address = CompleteSiteAddress(address, rules.siteBase);
    WaitProcessingMessages(1);
    const std::string page = chapterPage(reader.prefetch, {address, site, charset});
    WaitProcessingMessages(1);

    const ChapterPage chapter = ParseChapterPage(page, rules, address);
    // When the title is found, the button captions and enabled state are restored, which undoes
    // 最后一章 or 第一章了 from an earlier read. When it is not found, both chapter buttons stay disabled.
    if (chapter.titleFound) {
        ui.nextButton->setEnabled(true);
        ui.previousButton->setEnabled(true);
        ui.nextButton->setText(QStringLiteral("下一章/&→"));
        ui.previousButton->setText(QStringLiteral("上一章/&←"));
        ui.pageView->hide();
        state.workingBook.chapterTitle = chapter.chapterTitle;
        state.workingBook.title = chapter.title;
        reader.hooks.showSubject(FromGbk(chapter.title));
        SetTag(ui.readButton, chapter.chapterTitle);
    }
    // Book id and content are stored even when parsing failed.
    state.workingBook.bookId = chapter.bookId;
    state.chapterContent = chapter.content;

    if (chapter.ok) {
        ui.chapterLabel->setText(FromGbk(state.workingBook.chapterTitle));
        if (chapter.isImage) {
            showImageChapter(reader, rules.siteBase);
        } else {
            ui.readingPane->setPlainText(FromGbkLines(state.chapterContent));
            ui.readingPane->setFocus();
        }
        ui.bookmarkButton->setEnabled(true);
    } else {
        ui.readingPane->setPlainText(kFailureText);
    }

    // Overrides the 下一章 caption set above when this is the last chapter.
    if (chapter.isLast) {
        ui.nextButton->setText(QStringLiteral("最后一章"));
        ui.nextButton->setEnabled(false);
    } else {
        SetTag(ui.nextButton, chapter.nextUrl);
    }
    if (chapter.isFirst) {
        ui.previousButton->setText(QStringLiteral("第一章了"));
        ui.previousButton->setEnabled(false);
    } else {
        SetTag(ui.previousButton, chapter.prevUrl);
    }
    SetTag(ui.bookmarkButton, address);
    state.urlBookId = UrlLastSegment(address, 1);
    SetTag(ui.addressBox, address);
    SetTag(ui.bookPageButton, chapter.bookId);
    state.readerBusy = false;
    ui.bookPageButton->setEnabled(true);
    ui.directoryButton->setEnabled(true);
    ui.readButton->setEnabled(true);
    // Prefetch happens only after a successful read with a next address, when the option is on and
    // the chapter label is not tagged 真.
    if (state.prefetchNextChapter && chapter.ok && !chapter.isLast && !chapter.nextUrl.empty() &&
        Tag(ui.chapterLabel) != "真"_gbk) {
        reader.prefetch.start(
            {CompleteSiteAddress(chapter.nextUrl, rules.siteBase), site, charset});
    }
}

// The completed address that ReadChapter writes back stays in the local copy; the box keeps its
// text.
void ReadAddressBox(ReaderContext& reader) {
    reader.controls.bookmarkButton->setEnabled(true);
    std::string address = ToGbk(reader.controls.addressBox->text());
    ReadChapter(reader, address);
}

namespace {
// In local-text mode the chapter buttons turn pages; otherwise they read the address their
// tag holds.
void readNeighbour(ReaderContext& reader, QWidget* button, PageDirection localDirection) {
    const ReaderControls& ui = reader.controls;
    if (Tag(ui.chapterLabel) == "真"_gbk) {
        ShowLocalPage(reader, localDirection, true);
        return;
    }
    // The tag passes through the box, so the box shows the address being read and a later 读取 reads
    // the same one.
    ui.addressBox->setText(FromGbk(Tag(button)));
    std::string address = ToGbk(ui.addressBox->text());
    // Another book's directory or page opened since may have moved the current site.
    reader.reading.currentSiteIndex = reader.reading.chapterSite;
    ReadChapter(reader, address);
}
} // namespace

void ReadNextChapter(ReaderContext& reader) {
    readNeighbour(reader, reader.controls.nextButton, PageDirection::Next);
}

void ReadPreviousChapter(ReaderContext& reader) {
    readNeighbour(reader, reader.controls.previousButton, PageDirection::Previous);
}

void OpenNetworkAddress(ReaderContext& reader) {
    std::optional<QString> entered =
        AppDialogs().inputBox(reader.controls.window, QStringLiteral("输入完整的小说书页地址"),
                              QStringLiteral("打开网络小说"), QString());
    // A cancelled dialog and empty input both leave the reader as it was.
    if (!entered || entered->isEmpty()) {
        return;
    }
    // Into the box as every other read does, so 读取目录 and a restart see this address.
    reader.controls.addressBox->setText(*entered);
    std::string address = ToGbk(*entered);
    // An address that names no known site is read with the current site.
    reader.reading.currentSiteIndex =
        SiteOfAddress(address).value_or(reader.reading.currentSiteIndex);
    ReadChapter(reader, address);
}

void ReadTypedAddress(ReaderContext& reader) {
    const std::string address = ToGbk(reader.controls.addressBox->text());
    reader.reading.currentSiteIndex =
        SiteOfAddress(address).value_or(reader.reading.currentSiteIndex);
    ReadAddressBox(reader);
}

void OpenDirectoryChapter(ReaderContext& reader) {
    const ReaderControls& ui = reader.controls;
    QTreeWidgetItem* item = ui.directoryTree->currentItem();
    if (!item) {
        return;
    }
    // The chapter number stored with the item during the directory fill is combined with the
    // template kept in the tree's tag.
    const long long number = item->data(0, Qt::UserRole).toLongLong();
    std::string address = ChapterAddressFromTemplate(Tag(ui.directoryTree), number);
    ui.addressBox->setText(FromGbk(address));
    // The tree may list another site's book than the chapter read last.
    reader.reading.currentSiteIndex = reader.reading.directorySite;
    ReadChapter(reader, address);
}

} // namespace lanxi
