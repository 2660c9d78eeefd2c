#include "reader/directory_ui.h"

#include "platform/control_text_ui.h"
#include "platform/event_wait_ui.h"
#include "reader/directory.h"
#include "reader/directory_panel_ui.h"
#include "rules/site_page_ui.h"
#include "rules/site_rules.h"
#include "text/gbk_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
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

// What the list shows after a batch: where it is, its first and last visible rows and the
// current one, how far it is scrolled, and the look of its vertical scroll bar (the thumb
// stops changing once it has shrunk to its least length).
struct TreeLook {
    QRect place;
    bool shown = false;
    int firstRow = -1;
    int lastRow = -1;
    QModelIndex current;
    QPoint scroll;
    QSize size;
    bool barShown = false;
    QRect thumb;
    bool atTop = false;
    bool atBottom = false;
    bool operator==(const TreeLook&) const = default;
};

QRect thumbRect(const QScrollBar* bar) {
    // As QScrollBar fills it for its own painting.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

// Every batch would repaint the list and its scroll bar, the larger part of a fill, though
// rows appended below the visible ones change no pixel once the thumb has reached its least
// length. The list repaints only when what it shows changed, and once more when the fill
// ends; the status label still repaints at every percent.
class TreeRepaints {
public:
    explicit TreeRepaints(QTreeWidget* tree) : tree_(tree) {}
    ~TreeRepaints() { tree_->setUpdatesEnabled(true); }
    TreeRepaints(const TreeRepaints&) = delete;
    TreeRepaints& operator=(const TreeRepaints&) = delete;

    // Before a batch joins: the layout it causes asks the list and its scroll bar to repaint,
    // and a repaint asked for while updates were on would, once they are off, draw only what
    // lies beneath the scroll bar. Repaints still pending are made first.
    void hold() {
        if (tree_->updatesEnabled()) {
            QCoreApplication::sendPostedEvents(tree_->window(), QEvent::UpdateRequest);
            tree_->setUpdatesEnabled(false);
        }
    }

    // After the batch joined.
    void follow() {
        const QWidget* viewport = tree_->viewport();
        const QScrollBar* bar = tree_->verticalScrollBar();
        TreeLook look;
        look.place = tree_->geometry();
        look.shown = tree_->isVisible();
        look.firstRow = tree_->indexAt(QPoint(0, 0)).row(); // lays the new rows out
        look.current = tree_->currentIndex();
        look.scroll = QPoint(tree_->horizontalScrollBar()->value(), bar->value());
        look.size = viewport->size();
        // Rows appended to a full list, neither scrolled nor resized, start below its bottom:
        // its last visible row stays, and asking for it again would measure the rows above.
        const bool same = shown_.lastRow >= 0 && look.place == shown_.place &&
                          look.firstRow == shown_.firstRow && look.scroll == shown_.scroll &&
                          look.size == shown_.size;
        look.lastRow =
            same ? shown_.lastRow : tree_->indexAt(QPoint(0, viewport->height() - 1)).row();
        look.barShown = bar->isVisible();
        look.thumb = thumbRect(bar);
        look.atTop = bar->sliderPosition() == bar->minimum();
        look.atBottom = bar->sliderPosition() == bar->maximum();
        // A list that is not full yet shows every new row.
        const bool changed = look.lastRow < 0 || look != shown_;
        shown_ = look;
        tree_->setUpdatesEnabled(changed);
    }

private:
    QTreeWidget* tree_;
    TreeLook shown_;
};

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
    // A load started from an event of a fill in progress shows its cleared list.
    ui.directoryTree->setUpdatesEnabled(true);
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
    QTreeWidget* tree = ui.directoryTree;
    TreeRepaints repaints(tree);
    QList<QTreeWidgetItem*> batch;
    int shownPercent = -1;
    for (size_t i = 0; i < n; ++i) {
        const DirectoryEntry& e = listing.entries[i];
        state.workingBook.chapterUrl = e.url;
        state.workingBook.chapterTitle = e.title;
        batch.append(newItem(FromGbk(e.title), e.number));
        const int percent = DirectoryProgressPercent(i + 1, n);
        if (percent != shownPercent || i + 1 == n) {
            repaints.hold();
            tree->addTopLevelItems(batch);
            batch.clear();
            repaints.follow();
            shownPercent = percent;
            ui.directoryStatus->setText(QStringLiteral("正在更新目录 (%1%)...").arg(percent));
            ProcessPendingMessages();
        }
        if (state.directoryLoadStop) {
            break;
        }
    }
    tree->addTopLevelItems(batch);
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
