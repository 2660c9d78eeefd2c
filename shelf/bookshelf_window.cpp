/*
 * The bookshelf window: a bookmark list read from the store on tab 0 and a list of search results
 * parsed from a site's search page on tab 1, sharing one context menu whose bookmark-only items
 * are hidden for results. Each row command hands an address and the row's site to the reader
 * (chapter, directory or book information). The shelf button's caption picks what a click does:
 * "载入书签" loads the list, after which a click starts a refresh of every bookmark on worker threads.
 * The refresh's hooks post back to the window thread through a QPointer, and until EndRefresh the
 * window keeps its close button, the reader window and the shelf and search buttons disabled.
 * Double-clicking label 标签3 asks a running refresh to stop.
 */
#include "shelf/bookshelf_window.h"

#include "discover/book_page_ui.h"
#include "discover/search_page.h"
#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "platform/event_wait_ui.h"
#include "platform/window_thread_ui.h"
#include "reader/reader_commands.h"
#include "rules/site_page_ui.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "shelf/shelf_list.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "ui/button_skin.h"
#include "ui/window_chrome.h"
#include "ui_bookshelf_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace lanxi {

using namespace literals;

namespace {

// Columns of the bookmark list.
enum Column {
    kStatus = 0,
    kNumber = 1,
    kTitle = 2,
    kAuthor = 3,
    kBookStatus = 4,
    kNewestTitle = 5,
    kBookmarkTitle = 6,
    kNewestUrl = 7,
    kBookmarkUrl = 8,
    kDirectoryUrl = 9,
    kBookPageUrl = 10,
    kSite = 11,
};
// Indexed by Column: the number, the four addresses and the site get width 0, so they are hidden
// yet still read by cell() for the commands.
constexpr int kShelfWidths[] = {65, 0, 100, 100, 50, 130, 150, 0, 0, 0, 0, 0};

// Columns of the search results (their page fills them).
enum SearchColumn {
    kSearchNumber = 0,
    kSearchNewestUrl = 5,
    kSearchDirectoryUrl = 8,
    kSearchSite = 9
};
// Indexed like the result row's cells: only id, title, author and newest chapter show; columns 4
// to 9 are hidden.
constexpr int kSearchWidths[] = {60, 100, 80, 400, 0, 0, 0, 0, 0, 0};

// ClickShelfButton compares the button's text with this caption to choose between loading the list
// and starting a refresh; StartSearch puts it back.
const QString kLoadCaption = QStringLiteral("载入书签");

// N is deduced from the array, so each list gets exactly as many columns set as its widths table
// has entries.
template <size_t N> void setWidths(QTreeWidget* list, const int (&widths)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const int column = static_cast<int>(i);
        list->setColumnWidth(column, widths[i]);
        // Width 0: the column exists, holds its value, and does not show.
        list->setColumnHidden(column, widths[i] == 0);
    }
}

// A null row gives empty text, so a command run with no selection passes "" on rather than failing
// here.
std::string cell(const QTreeWidgetItem* row, int column) {
    return row ? ToGbk(row->text(column)) : std::string();
}

// The row's site, as the number read from that column's text.
int siteOf(const QTreeWidgetItem* row, int column) {
    return static_cast<int>(gbk::integer(cell(row, column)));
}

} // namespace

BookshelfWindow::BookshelfWindow(ReaderCommands& reader, QWidget* readerWindow,
                                 std::function<void(const std::string&)> appendLog,
                                 QPixmap background)
    : ui_(std::make_unique<Ui::BookshelfWindow>()), reader_(reader), readerWindow_(readerWindow),
      appendLog_(std::move(appendLog)), background_(std::move(background)) {
    // setupUi must come first: every line below reaches the controls through ui_.
    ui_->setupUi(this);
    PrepareWindowThreadPosting(); // the refresh's workers report through it
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("书签管理  -  岚溪小说阅读器"));
    setFixedSize(641, 366);
    StyleTitleBar(ui_->标题栏);
    AttachTitleBar(ui_->标题栏, TitleBarKind::SecondaryWindow);
    setWidths(ui_->超级列表框1, kShelfWidths);
    setWidths(ui_->超级列表框2, kSearchWidths);
    for (QTreeWidget* list : {ui_->超级列表框1, ui_->超级列表框2}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->header()->setStretchLastSection(false);
    }
    // The tag keeps the template with "<%%>"; LoadBookmarkList reads it back and replaces the
    // placeholder with the row count, so each reload starts from the template, not from the last
    // count.
    SetTag(ui_->透明标签2, "共 <%%> 条书签记录,可藏书40本"_gbk);
    ui_->标签3->raise();
    // eventFilter turns a double-click on this label into a stop request for a running refresh.
    ui_->标签3->installEventFilter(this);
    BuildContextMenu();
    ConnectControls();

    // What the window does when it is created: bring itself up, the search type first, the
    // list skin on the bookmark list.
    ui_->组合框1->setCurrentIndex(0);
    ui_->采集站点框->setCurrentIndex(0);
    listSkin_.attach(ui_->超级列表框1);
    // First seen over the middle of the reader.
    if (readerWindow_) {
        move(readerWindow_->geometry().center() - rect().center());
    }
    ShowAppWindow(this, readerWindow_, false);
    ui_->编辑框1->setFocus();
}

BookshelfWindow::~BookshelfWindow() {
    // A refresh still running goes on without this window: its hooks look before they post.
    refresh_.RequestStop();
}

void BookshelfWindow::BuildContextMenu() {
    右键菜单_ = new QMenu(QStringLiteral("右键菜单"), this);
    右键菜单_->setObjectName(QStringLiteral("右键菜单"));
    // A null name adds a separator; a null command ("取消") adds an action that only closes the
    // menu. Each action's object name is "菜单" plus its text, which is how showBookmarkItems finds
    // it again.
    struct Item {
        const char* name;
        void (BookshelfWindow::*command)();
    } items[] = {
        {"打开书签地址", &BookshelfWindow::OpenBookmarkChapter},
        {"打开最新地址", &BookshelfWindow::OpenNewestChapter},
        {"打开书页", &BookshelfWindow::OpenShelfBookPage},
        {"打开目录", &BookshelfWindow::OpenShelfDirectory},
        {"删除书签", &BookshelfWindow::DeleteBookmark},
        {nullptr, nullptr},
        {"更新书签信息", &BookshelfWindow::RefreshBookmarkInfo},
        {"取消", nullptr},
    };
    for (const Item& item : items) {
        if (!item.name) {
            右键菜单_->addSeparator();
            continue;
        }
        QAction* action = 右键菜单_->addAction(QString::fromUtf8(item.name));
        action->setObjectName(QStringLiteral("菜单") + QString::fromUtf8(item.name));
        if (item.command) {
            // Queued: the command runs after the menu has closed.
            connect(action, &QAction::triggered, this, item.command, Qt::QueuedConnection);
        }
    }
}

void BookshelfWindow::ConnectControls() {
    connect(ui_->藏书架, &QPushButton::clicked, this, &BookshelfWindow::ClickShelfButton);
    // Only rows with a status text open, the same test ShowRowMenu makes before showing the menu.
    connect(ui_->超级列表框1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (QTreeWidgetItem* row = selectedRow(); row && !row->text(kStatus).isEmpty()) {
            OpenBookmarkChapter();
        }
    });
    connect(ui_->超级列表框1, &QWidget::customContextMenuRequested, this,
            &BookshelfWindow::ShowRowMenu);

    connect(ui_->按钮2, &QPushButton::clicked, this, &BookshelfWindow::StartSearch);
    connect(ui_->编辑框1, &QLineEdit::returnPressed, this, &BookshelfWindow::StartSearch);
    connect(ui_->组合框1, &QComboBox::activated, this, [this] { ui_->编辑框1->setFocus(); });
    connect(ui_->按钮1, &QPushButton::clicked, this, [this] { SearchNovels(1); });
    // Previous and next page are counted from the page last shown; ShowPaging enables these
    // buttons only where that page exists.
    connect(ui_->按钮3, &QPushButton::clicked, this, [this] { SearchNovels(searchCurrent_ - 1); });
    connect(ui_->按钮4, &QPushButton::clicked, this, [this] { SearchNovels(searchCurrent_ + 1); });
    connect(ui_->按钮5, &QPushButton::clicked, this, [this] { SearchNovels(searchTotal_); });
    connect(ui_->超级列表框2, &QTreeWidget::itemDoubleClicked, this, [this] {
        QTreeWidgetItem* row = ui_->超级列表框2->currentItem();
        if (row && !row->text(kSearchNumber).isEmpty()) {
            // currentRowValue chooses the list by the current tab, so this reads the result row's
            // directory and site.
            OpenShelfDirectory(); // the search page is current: it reads the result row
        }
    });
    connect(ui_->超级列表框2, &QWidget::customContextMenuRequested, this,
            &BookshelfWindow::ShowResultMenu);
}

// A result offers only what a book not on the shelf has: its page and its directory.
void BookshelfWindow::ShowResultMenu(const QPoint& at) {
    QTreeWidgetItem* row = ui_->超级列表框2->itemAt(at);
    if (!row) {
        return;
    }
    // The row becomes current before the test, so the menu commands read the row that was clicked.
    ui_->超级列表框2->setCurrentItem(row);
    if (row->text(kSearchNumber).isEmpty()) {
        return;
    }
    // The menu is shared, so the visibility of its bookmark items is set again before every popup.
    showBookmarkItems(false);
    右键菜单_->popup(ui_->超级列表框2->viewport()->mapToGlobal(at));
}

void BookshelfWindow::SearchFor(const QString& keyword) {
    ui_->编辑框1->setText(keyword);
    StartSearch();
}

void BookshelfWindow::StartSearch() {
    // Tab 1 and the load caption: the next shelf button click reloads the bookmark list instead of
    // starting a refresh.
    ui_->高级选择夹1->setCurrentIndex(1);
    ui_->藏书架->setText(kLoadCaption);
    ui_->透明标签2->clear();
    searchKeyword_ = ToGbk(ui_->编辑框1->text().trimmed());
    if (searchKeyword_.empty()) {
        AppDialogs().message(this, QStringLiteral("错误：请填写要搜索的文字!"), QString());
        ui_->编辑框1->setFocus();
        return;
    }
    SearchNovels(1);
}

// One result page, fetched while the window keeps processing events.
void BookshelfWindow::SearchNovels(int page) {
    // ProcessPendingMessages and the waiting fetch let clicks through, so a paging button could
    // call this again before the page arrives.
    if (searching_) {
        return; // the page asked for first is still on its way
    }
    searching_ = true;
    ui_->按钮2->setText(QStringLiteral("请稍等..."));
    ui_->标签3->setText(QStringLiteral("正在搜索，请稍后......"));
    ui_->标签3->show();
    ui_->标签3->raise();
    ProcessPendingMessages();

    // Site and search type are read again for every page.
    const int site = ui_->采集站点框->currentIndex() == 1 ? 1 : 0;
    const SearchBy by = ui_->组合框1->currentIndex() == 0   ? SearchBy::Title
                        : ui_->组合框1->currentIndex() == 1 ? SearchBy::Author
                                                            : SearchBy::Hero;
    const SearchRules rules = ReadSearchRules(site);
    const PageCharset charset = ReadPageCharset(site);
    const std::string address =
        SearchAddress(rules, by, EncodeSiteKeyword(searchKeyword_, charset), page);
    const SearchPage result = ParseSearchPage(FetchSitePageWaiting(address, charset), rules, site);
    searchCurrent_ = result.current;
    searchTotal_ = result.total;
    // The search led straight to one book page: its address goes to the book information window
    // and the result list is left as it was; with no rows the old results also stay.
    if (result.bookPage) {
        reader_.ShowBookInformation(address, 1);
    } else if (result.rows.empty()) {
        AppDialogs().message(this, QStringLiteral("没有找到你想要的小说o(︶︿︶)o "), QString());
    } else {
        QTreeWidget* list = ui_->超级列表框2;
        list->clear();
        for (const SearchRow& r : result.rows) {
            auto* item = new QTreeWidgetItem(list);
            // In SearchColumn order: id at 0, newest url at 5, directory url at 8, site at 9.
            const std::string* cells[] = {
                &r.id,        &r.title,       &r.author,       &r.newestAndDate, &r.category,
                &r.newestUrl, &r.bookPageUrl, &r.introduction, &r.directoryUrl,  &r.site};
            for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
                item->setText(c, FromGbk(*cells[c]));
            }
        }
    }
    ui_->标签3->hide();
    ui_->按钮2->setText(QStringLiteral("搜索小说"));
    ShowPaging();
    searching_ = false;
}

// Worked cases: total 1 disables all four buttons; current 3 of 3 enables only first and previous;
// current 1 of 5 only next and last; current 2 of 5 all four.
void BookshelfWindow::ShowPaging() {
    const int current = searchCurrent_;
    const int total = searchTotal_;
    auto enable = [this](bool first, bool next) {
        ui_->按钮1->setEnabled(first);
        ui_->按钮3->setEnabled(first);
        ui_->按钮4->setEnabled(next);
        ui_->按钮5->setEnabled(next);
    };
    if (total == 1) {
        enable(false, false);
    } else if (current >= total) {
        enable(true, false);
    } else if (current == 1) {
        enable(false, true);
    } else if (current > 1) {
        enable(true, true);
    } // below 1 with more than one page: as they were
    ui_->透明标签1->setText(QStringLiteral("共 %1 / %2 页").arg(current).arg(total));
    ui_->透明标签1->show(); // the bookmark view hid it
}

// The items that only a bookmark has: a result of the search hides them.
void BookshelfWindow::showBookmarkItems(bool visible) {
    // A result row keeps only 打开书页, 打开目录 and 取消.
    for (const char* name : {"打开书签地址", "打开最新地址", "删除书签", "更新书签信息"}) {
        if (QAction* a =
                右键菜单_->findChild<QAction*>(QStringLiteral("菜单") + QString::fromUtf8(name))) {
            a->setVisible(visible);
        }
    }
}

void BookshelfWindow::ShowRowMenu(const QPoint& at) {
    QTreeWidgetItem* row = ui_->超级列表框1->itemAt(at);
    if (!row) {
        return;
    }
    ui_->超级列表框1->setCurrentItem(row);
    if (row->text(kStatus).isEmpty()) {
        return;
    }
    // A right click in the search list hides the bookmark items; here they all show.
    showBookmarkItems(true);
    右键菜单_->popup(ui_->超级列表框1->viewport()->mapToGlobal(at));
}

void BookshelfWindow::ClickShelfButton() {
    ui_->透明标签1->clear();
    // The bookmark tab has no pages, so paging is switched off whichever way the click goes.
    for (QPushButton* b : {ui_->按钮1, ui_->按钮3, ui_->按钮4, ui_->按钮5}) {
        b->setEnabled(false);
    }
    if (ui_->藏书架->text() == kLoadCaption) {
        LoadBookmarkList();
        ui_->藏书架->setText(QStringLiteral("更新书签..."));
    } else {
        StartBookmarkUpdate();
    }
}

void BookshelfWindow::LoadBookmarkList() {
    QTreeWidget* list = ui_->超级列表框1;
    ui_->高级选择夹1->setCurrentIndex(0);
    // The selection is kept by position, not by book: after a delete the row that moved into that
    // place becomes current.
    const int selected = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
    list->clear();
    ui_->透明标签1->hide();
    // Locked while rows are read; unlocked again at the end unless a refresh holds them.
    for (QPushButton* b :
         {ui_->按钮1, ui_->按钮3, ui_->按钮4, ui_->按钮5, ui_->藏书架, ui_->按钮2}) {
        b->setEnabled(false);
    }
    ui_->标签3->show();
    ui_->透明标签2->show();

    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const BookmarkRecord& r : rows) {
        auto* item = new QTreeWidgetItem;
        // In Column order, which is not the record's order: newest url (lx_zxurl) goes to 7,
        // directory (lx_ml) to 9, book page (lx_sy) to 10.
        const std::string cells[] = {BookmarkStatus(r),
                                     std::to_string(r.shuhao),
                                     r.name,
                                     r.zuozhe,
                                     r.lx_zt,
                                     r.lx_zx,
                                     r.lx_sq,
                                     r.lx_zxurl,
                                     r.lx_squrl,
                                     r.lx_ml,
                                     r.lx_sy,
                                     BookmarkSiteText(r)};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            item->setText(c, FromGbk(cells[c]));
        }
        items.push_back(item);
    }
    list->addTopLevelItems(items);
    // If the list shrank below the old position, nothing is selected.
    if (selected >= 0 && selected < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(selected));
        list->scrollToItem(list->topLevelItem(selected));
    }
    // For example 12 rows give "共 12 条书签记录,可藏书40本".
    ui_->透明标签2->setText(
        FromGbk(gbk::replaceAll(Tag(ui_->透明标签2), "<%%>", std::to_string(rows.size()))));
    ui_->藏书架->setText(QStringLiteral("刷新书签"));
    // While a refresh runs it keeps the label and the buttons until it has ended.
    if (!refreshing_) {
        ui_->标签3->hide();
        ui_->藏书架->setEnabled(true);
        ui_->按钮2->setEnabled(true);
    }
}

QTreeWidgetItem* BookshelfWindow::selectedRow() const {
    return ui_->超级列表框1->currentItem();
}

bool BookshelfWindow::onSearchPage() const {
    return ui_->高级选择夹1->currentIndex() == 1;
}

void BookshelfWindow::OpenBookmarkChapter() {
    // A result row has no bookmarked chapter, so this command does nothing on the search tab.
    if (onSearchPage()) {
        return;
    }
    QTreeWidgetItem* row = selectedRow();
    // The reader is brought up before it is handed the bookmarked address and the row's site.
    ShowAppWindow(readerWindow_, this, true);
    reader_.ReadAddress(cell(row, kBookmarkUrl), siteOf(row, kSite));
}

BookshelfWindow::RowValue BookshelfWindow::currentRowValue(int shelfColumn,
                                                           int searchColumn) const {
    // The result list's site column when the search tab is current, otherwise the bookmark's kSite
    // column.
    if (onSearchPage()) {
        QTreeWidgetItem* row = ui_->超级列表框2->currentItem();
        return {cell(row, searchColumn), siteOf(row, kSearchSite)};
    }
    QTreeWidgetItem* row = selectedRow();
    return {cell(row, shelfColumn), siteOf(row, kSite)};
}

void BookshelfWindow::OpenNewestChapter() {
    const RowValue newest = currentRowValue(kNewestUrl, kSearchNewestUrl);
    ShowAppWindow(readerWindow_, this, true);
    reader_.ReadAddress(newest.value, newest.site);
}

void BookshelfWindow::OpenShelfDirectory() {
    const RowValue directory = currentRowValue(kDirectoryUrl, kSearchDirectoryUrl);
    ShowAppWindow(readerWindow_, this, true);
    reader_.LoadDirectory(directory.value, directory.site);
}

// The book information window opens over this one, which stays as it is.
void BookshelfWindow::OpenShelfBookPage() {
    const RowValue number = currentRowValue(kNumber, kSearchNumber);
    // The book page address is built from the number and the site as text; only its url is passed
    // on, with the site number.
    reader_.ShowBookInformation(BookPageUrl(number.value, std::to_string(number.site), true).url,
                                number.site);
}

void BookshelfWindow::DeleteBookmark() {
    // The title is read before the dialog; the statement deletes every row whose name equals it.
    const std::string title = cell(selectedRow(), kTitle);
    if (!AppDialogs().confirm(this, QStringLiteral("系统提示：是否删除本书签？"),
                              QStringLiteral("删除书签"))) {
        return;
    }
    (void)ExecuteSql(DeleteBookmarkSql(title)); // the reloaded list shows the outcome
    LoadBookmarkList();
}

// One bookmark's book data, read again on the window thread while it keeps processing events.
void BookshelfWindow::RefreshBookmarkInfo() {
    QTreeWidgetItem* row = selectedRow();
    if (!row) {
        return;
    }
    // Everything the update needs is copied out of the row first, because LoadBookmarkList
    // rebuilds the list at the end.
    const std::string number = cell(row, kNumber);
    const std::string siteText = cell(row, kSite);
    const std::string chapterTitle = cell(row, kBookmarkTitle);
    const std::string chapterUrl = cell(row, kBookmarkUrl);
    row->setText(kStatus, QStringLiteral("更新中..."));
    // The whole window is disabled while the scrape waits and processes events, so no second
    // command starts meanwhile.
    setEnabled(false);
    const int site = static_cast<int>(gbk::integer(siteText));
    const BookPageAddress page = BookPageUrl(number, siteText, true);
    const BookInfo book = ScrapeBookPageWaiting(page.url, site);
    // More than 40 rows only brings up the notice; the update still goes ahead.
    if (CountBookmarks() > kBookshelfCapacity) {
        AppDialogs().message(this, QStringLiteral("书架已经满了，请清理一下吧！"), QString(),
                             MessageIcon::Information);
    }
    // The row is looked for by the scraped title and, failing that, by the scraped book number.
    const bool found =
        FindBookmark(NameCriteria(book.title)) || FindBookmark(BookNumberCriteria(book.bookId));
    if (!found) {
        AppDialogs().message(this, QStringLiteral("更新出错。。。"), QString());
    } else {
        const BookData bookData{
            book.bookId,           book.author,      book.status,      book.newestChapterTitle,
            book.newestChapterUrl, book.bookPageUrl, book.directoryUrl};
        // The bookmark keeps its chapter and site; the condition is the title as scraped.
        (void)ExecuteSql(
            RefreshBookmarkSql(bookData, chapterTitle, chapterUrl, siteText, book.title));
    }
    setEnabled(true);
    LoadBookmarkList();
}

void BookshelfWindow::StartBookmarkUpdate() {
    // Start would refuse a second refresh anyway; this keeps the controls from being locked for
    // one that never starts.
    if (refresh_.Running()) {
        return; // one refresh at a time
    }
    ui_->高级选择夹1->setCurrentIndex(0);
    // Read by LoadBookmarkList and closeEvent: while set, the label and buttons stay as the
    // refresh left them and closing is refused.
    refreshing_ = true;
    if (auto* close = findChild<QWidget*>(QStringLiteral("标题栏按钮_关闭"))) {
        close->setEnabled(false); // no closing while workers write into this window
    }
    readerWindow_->setEnabled(false);
    ui_->标签3->show();
    ui_->标签3->raise();
    ui_->藏书架->setEnabled(false);
    ui_->按钮2->setEnabled(false);

    std::vector<std::string> addresses;
    QTreeWidget* list = ui_->超级列表框1;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // One address per row in list order; RefreshAddress reads that row's site rules on this
        // thread.
        addresses.push_back(RefreshAddress(cell(row, kNumber), cell(row, kSite)));
        ui_->标签3->setText(QStringLiteral("正在获取小说地址,请稍后......"));
        // Events are processed after each row, so the window keeps painting while a long list is
        // read.
        WaitProcessingMessages(1);
    }
    // The workers' news reaches the window on its own thread, only while the window exists.
    QPointer<BookshelfWindow> self(this);
    // Runs `work` on the window thread, only while the window exists.
    auto onWindow = [self](std::function<void(BookshelfWindow&)> work) {
        // Hooks run on the refresh's threads and must return at once, so each only posts; the
        // destructor does not wait, so the QPointer check skips work once the window is gone.
        PostToWindowThread([self, work = std::move(work)] {
            if (self) {
                work(*self);
            }
        });
    };
    RefreshHooks hooks;
    hooks.label = [onWindow](const std::string& text) {
        onWindow([text](BookshelfWindow& w) { w.ui_->标签3->setText(FromGbk(text)); });
    };
    hooks.log = [onWindow](const std::string& text) {
        onWindow([text](BookshelfWindow& w) {
            if (w.appendLog_) {
                w.appendLog_(text);
            }
        });
    };
    hooks.shelfFull = [onWindow] {
        onWindow([](BookshelfWindow& w) {
            AppDialogs().message(&w, QStringLiteral("书架已经满了，请清理一下吧！"), QString(),
                                 MessageIcon::Information);
        });
    };
    hooks.reloadList = [onWindow] { onWindow([](BookshelfWindow& w) { w.LoadBookmarkList(); }); };
    // The completed flag is ignored: a finished and a stopped refresh both restore the windows the
    // same way.
    hooks.finished = [onWindow](bool) { onWindow([](BookshelfWindow& w) { w.EndRefresh(); }); };
    if (!refresh_.Start(std::move(addresses), std::move(hooks))) {
        // Nothing started (a refresh was already running), so the locks just set are undone at
        // once.
        EndRefresh();
    }
}

// The windows as they were before the refresh.
void BookshelfWindow::EndRefresh() {
    // Cleared first, so a list reload after this shows its label and buttons normally again.
    refreshing_ = false;
    if (auto* close = findChild<QWidget*>(QStringLiteral("标题栏按钮_关闭"))) {
        close->setEnabled(true);
    }
    readerWindow_->setEnabled(true);
    ui_->标签3->hide();
    ui_->藏书架->setEnabled(true);
    ui_->按钮2->setEnabled(true);
}

void BookshelfWindow::RequestRefreshStop() {
    // Only a running refresh gets the request; double-clicks on the label at other times do
    // nothing.
    if (refresh_.Running()) {
        refresh_.RequestStop();
    }
}

void BookshelfWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // On each resize the title bar spans the full width at 20 pixels high.
    ui_->标题栏->setGeometry(0, 0, width(), 20);
    AttachChrome(this, "书签窗口"_gbk);
}

// Closing hides the shelf and brings the reader up; the window and its list stay loaded.
void BookshelfWindow::closeEvent(QCloseEvent* event) {
    // Always ignored: the window is never closed, only hidden behind the reader, so its list stays
    // loaded.
    event->ignore();
    if (refreshing_) {
        return; // no closing while a refresh writes into it
    }
    ShowAppWindow(readerWindow_, this, true);
}

void BookshelfWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    background_.paint(*this);
}

bool BookshelfWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->标签3 && event->type() == QEvent::MouseButtonDblClick) {
        RequestRefreshStop();
        // True consumes the double-click, so the label itself never receives it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lanxi
