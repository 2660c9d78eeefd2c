#include "reader/directory_ui.h"

#include "platform/control_text_ui.h"
#include "platform/event_wait_ui.h"
#include "reader/directory.h"
#include "reader/directory_panel_ui.h"
#include "rules/site_page_ui.h"
#include "rules/site_rules.h"
#include "text/gbk_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace lanxi {
namespace {

QTreeWidgetItem* newItem(const QString& text, int number) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, Qt::UserRole, number);
    return item;
}

void addItem(const ReaderControls& ui, const QString& text, int number) {
    ui.directoryTree->addTopLevelItem(newItem(text, number));
}

// One load; `fallback` marks the reload of the last good directory, which does not fall
// back again, so a last directory that stopped loading cannot repeat without end.
void loadDirectory(ReaderContext& reader, const std::string& address, int site, bool fallback) {
    const ReaderControls& ui = reader.controls;
    ReadingState& state = reader.reading;
    ui.directoryStatus->setText(QStringLiteral("正在读取..."));
    ui.directoryStatus->show();
    if (reader.panel.directoryCollapsed) {
        ExpandDirectoryPanel(reader);
    }
    ui.directoryTree->clear();
    if (ui.window->isMinimized()) {
        ui.window->showNormal();
    }
    if (address.empty()) {
        addItem(ui, QStringLiteral("读取出错,地址为空！"), 0);
        ui.directoryStatus->hide();
        return;
    }
    // Site, rules and address are taken before events run: a handler in between may read
    // another site's rules or open a chapter of another site.
    const DirectoryRules rules = ReadDirectoryRules(site);
    const PageCharset charset = ReadPageCharset(site);
    const std::string pageAddress = DirectoryPageAddress(address, site, rules.siteBase);
    ProcessPendingMessages();
    const std::string page = FetchSitePageWaiting(pageAddress, charset);
    ProcessPendingMessages();
    const DirectoryListing listing = ParseDirectoryPage(page, rules, pageAddress, site);

    if (listing.entries.empty()) {
        addItem(ui, QStringLiteral("读取出错！"), 0);
        // No second fetch once shut-down has asked loads to stop.
        if (!fallback && !state.directoryLoadStop) {
            // The last good directory is read with its own site.
            loadDirectory(reader, LastDirectoryBase(reader), state.directorySite, true);
            return;
        }
        ui.directoryStatus->hide();
        return;
    }

    SetTag(ui.directoryTree, listing.chapterTemplate);
    state.directorySite = site;
    state.workingBook.bookId = listing.bookId;
    const size_t n = listing.entries.size();
    // Items join the tree in batches, and the window catches up whenever the percentage
    // moves: at most a hundred times per load, so thousands of chapters fill at once while
    // the label still counts up to 100 and the window stays alive.
    QList<QTreeWidgetItem*> batch;
    int shownPercent = -1;
    for (size_t i = 0; i < n; ++i) {
        const DirectoryEntry& e = listing.entries[i];
        state.workingBook.chapterUrl = e.url;
        state.workingBook.chapterTitle = e.title;
        batch.append(newItem(FromGbk(e.title), e.number));
        const int percent = DirectoryProgressPercent(i + 1, n);
        if (percent != shownPercent || i + 1 == n) {
            ui.directoryTree->addTopLevelItems(batch);
            batch.clear();
            shownPercent = percent;
            ui.directoryStatus->setText(QStringLiteral("正在更新目录 (%1%)...").arg(percent));
            ProcessPendingMessages();
        }
        if (state.directoryLoadStop) {
            break;
        }
    }
    ui.directoryTree->addTopLevelItems(batch);
    SetTag(ui.directoryButton, listing.base);
    ui.directoryStatus->hide();
}

} // namespace

std::string LastDirectoryBase(const ReaderContext& reader) {
    return Tag(reader.controls.directoryButton);
}

void LoadChapterDirectory(ReaderContext& reader, const std::string& address) {
    loadDirectory(reader, address, reader.reading.currentSiteIndex, false);
}

// An address typed into the box names its site, as for 读取; the last good directory has its
// own.
void LoadDirectoryFromAddressBox(ReaderContext& reader) {
    const std::string address = ToGbk(reader.controls.addressBox->text());
    if (address.empty()) {
        loadDirectory(reader, LastDirectoryBase(reader), reader.reading.directorySite, false);
        return;
    }
    const int site = SiteOfAddress(address).value_or(reader.reading.currentSiteIndex);
    reader.reading.currentSiteIndex = site;
    loadDirectory(reader, address, site, false);
}

} // namespace lanxi
