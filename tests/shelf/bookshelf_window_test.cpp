/*
 * Drives the bookshelf and search window through the main window, against a DemoSite whose rule
 * files are rewritten to its port before the window opens. The fixture creates the shelf lazily by
 * clicking the main window's 书架 button and finds its controls by their design names. It inserts
 * bookmark rows straight into the store, filled with data scraped from the demo pages. Menu
 * commands are fired through the named QActions of the shelf's context menu. Asynchronous work
 * such as refresh workers, directory loading and the book window is awaited with settle, and every
 * dialog is answered from the fixture's ScriptedDialogs queues.
 */
#include "discover/book_info_window.h"
#include "discover/book_page.h"
#include "platform/control_text_ui.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "shelf/bookshelf_window.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class BookshelfWindowTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        // Order matters: the port is known only once the site has started, and the rule files must
        // point at it before open() builds the main window.
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        open();
    }

    // The shelf window exists only after the first click on 书架. Later calls reuse it without
    // clicking, so calling this never shows a window that was hidden.
    BookshelfWindow& shelf() {
        if (!window().bookshelfWindow()) {
            ui().书架->click();
        }
        return *window().bookshelfWindow();
    }
    // On a missing control this records a non-fatal failure naming it and returns nullptr, so the
    // report names the control rather than a later symptom.
    template <typename T> T* control(const char* name) {
        T* found = shelf().findChild<T*>(QString::fromUtf8(name));
        if (!found) {
            ADD_FAILURE() << "the bookshelf window has no control " << name;
        }
        return found;
    }
    QTreeWidget* list() { return control<QTreeWidget>("超级列表框1"); }
    QPushButton* shelfButton() { return control<QPushButton>("藏书架"); }
    // The busy label is checked for visibility and text while a refresh or search runs.
    QLabel* busy() { return control<QLabel>("标签3"); }
    // Rows are matched on column 2, the title, and the first match wins. With no match it records
    // a failure and returns an empty string.
    QString cellOf(const QString& title, int column) {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (list()->topLevelItem(i)->text(2) == title) {
                return list()->topLevelItem(i)->text(column);
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }
    // Making the row current is what the context-menu commands act on.
    void select(const QString& title) {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (list()->topLevelItem(i)->text(2) == title) {
                list()->setCurrentItem(list()->topLevelItem(i));
                return;
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
    // Actions are named "菜单" plus the item, so trigger("删除书签") fires 菜单删除书签. The ASSERT returns
    // only from this helper, not from the test.
    void trigger(const char* item) {
        QAction* a = shelf().contextMenu()->findChild<QAction*>(QStringLiteral("菜单") +
                                                                QString::fromUtf8(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        QApplication::processEvents(); // the commands run after the menu has closed
    }
    // Pumps events in slices of up to 20 ms until done() holds or `ms` (20 s by default) passes.
    // It then returns a fresh done(), so a condition met on the last pass still counts.
    static bool settle(const std::function<bool()>& done, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    // A row for a demo book: its real book data, the bookmark at `chapterUrl`, and, when
    // given, an older newest chapter than the site now shows.
    BookInfo addBook(const std::string& number, int bookSite, const std::string& chapterUrl,
                     const std::string& staleNewestUrl = {}) {
        // Scraping the live demo page gives the row the same title, author and addresses the shelf
        // will later fetch, so tests can compare them with the returned BookInfo.
        const BookPageResult page =
            ScrapeBookPage(BookPageUrl(number, std::to_string(bookSite), true).url, bookSite);
        NewBookmark b;
        b.bookNumber = number;
        b.title = page.book.title;
        b.author = page.book.author;
        b.status = page.book.status;
        b.newestChapterTitle = page.book.newestChapterTitle;
        // A stale newest URL equal to the bookmark makes the row read as waiting until a refresh
        // finds the site's real newest chapter.
        b.newestChapterUrl = staleNewestUrl.empty() ? page.book.newestChapterUrl : staleNewestUrl;
        b.chapterTitle = "书签章"_gbk;
        b.chapterUrl = chapterUrl;
        b.bookPageUrl = page.book.bookPageUrl;
        b.directoryUrl = page.book.directoryUrl;
        b.site = std::to_string(bookSite);
        // EXPECT rather than ASSERT: a failed insert is reported with the book number, and the
        // test goes on.
        EXPECT_TRUE(ExecuteSql(InsertBookmarkSql(b))) << number;
        return page.book;
    }
    std::string url(const char* host, const std::string& path) {
        return "http://" + std::string(host) + ":" + std::to_string(site.port()) + path;
    }

    // As a member of the derived fixture, it is destroyed before the base fixture's destructor
    // resets the main window.
    demo::DemoSite site;
};

TEST_F(BookshelfWindowTest, TheFirstClickListsTheBooksAndClosingOnlyHidesTheWindow) {
    BookshelfWindow& w = shelf();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(641, 366));
    // The store already holds the example book, yet nothing is listed until the button is clicked.
    // After that first click, the button's text shows that it now refreshes.
    EXPECT_EQ(list()->topLevelItemCount(), 0); // empty until the first click
    EXPECT_EQ(shelfButton()->text(), QStringLiteral("载入书签"));
    EXPECT_EQ(list()->columnCount(), 12);
    for (int hiddenColumn : {1, 7, 8, 9, 10, 11}) {
        EXPECT_TRUE(list()->isColumnHidden(hiddenColumn)) << hiddenColumn;
    }
    EXPECT_EQ(list()->columnWidth(6), 150);
    EXPECT_EQ(Tag(w.findChild<QWidget*>(QStringLiteral("标题栏按钮_关闭"))), "书签窗口"_gbk);

    shelfButton()->click();
    ASSERT_EQ(list()->topLevelItemCount(), 1); // the example book
    EXPECT_EQ(shelfButton()->text(), QStringLiteral("更新书签..."));
    EXPECT_EQ(control<QLabel>("透明标签2")->text(), QStringLiteral("共 1 条书签记录,可藏书40本"));
    EXPECT_EQ(cellOf(QStringLiteral("星河长歌"), 0), QStringLiteral("有更新了"));
    // A row whose zd is NULL shows site "0" in the hidden column 11.
    EXPECT_EQ(cellOf(QStringLiteral("星河长歌"), 11), QStringLiteral("0")); // zd NULL
    EXPECT_FALSE(busy()->isVisible());

    // Closing hides it and brings the reader up; opening it again shows the same list
    // without reading the store again.
    addBook("2445", 0, "/Html/Book/2/2445/24450001.shtml");
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(window().isVisible());
    ui().书架->click();
    EXPECT_EQ(window().bookshelfWindow(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(list()->topLevelItemCount(), 1);
}

TEST_F(BookshelfWindowTest, DeletingAsksFirstAndCancelChangesNothing) {
    addBook("2445", 0, "/Html/Book/2/2445/24450001.shtml");
    shelf();
    shelfButton()->click();
    select(QStringLiteral("竹林听雨"));
    // A false answer is Cancel. The store still holds the example book plus 2445, so the count
    // stays 2.
    dialogs.confirmAnswers = {false};
    trigger("删除书签");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("系统提示：是否删除本书签？"));
    EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("删除书签"));
    EXPECT_EQ(CountBookmarks(), 2);
    dialogs.confirmAnswers = {true};
    // With confirmAnswers answered true, the row goes from both the store and the list, and the
    // counter label follows.
    trigger("删除书签");
    EXPECT_EQ(CountBookmarks(), 1);
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(control<QLabel>("透明标签2")->text(), QStringLiteral("共 1 条书签记录,可藏书40本"));
}

TEST_F(BookshelfWindowTest, ARowLeadsToItsChapterNewestChapterDirectoryAndBookPage) {
    const std::string bookmark = url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml");
    const BookInfo book = addBook("2445", 0, bookmark);
    shelf();
    shelfButton()->click();
    const QString title = QStringLiteral("竹林听雨");

    select(title);
    // Opening the bookmark hides the shelf and loads that chapter into the reader. The content box
    // must not begin with the read-failure text.
    trigger("打开书签地址");
    EXPECT_FALSE(shelf().isVisible());
    EXPECT_EQ(ui().编辑框1->text(), FromGbk(bookmark));
    EXPECT_TRUE(ui().加书签->isEnabled());
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(QStringLiteral("无法读取内容")));

    ui().书架->click();
    select(title);
    trigger("打开最新地址");
    EXPECT_EQ(ToGbk(ui().编辑框1->text()), book.newestChapterUrl);
    EXPECT_EQ(ToGbk(ui().标签3->text()), book.newestChapterTitle);

    ui().书架->click();
    select(title);
    const QString addressText = ui().编辑框1->text();
    // The visible address is left alone; the directory URL is kept in the edit box's Tag instead,
    // and the directory tree loads asynchronously to its 12 entries.
    trigger("打开目录");
    EXPECT_EQ(ui().编辑框1->text(), addressText); // only the recorded address changes
    EXPECT_EQ(Tag(ui().编辑框1), book.directoryUrl);
    EXPECT_TRUE(settle([&] { return ui().树型框1->topLevelItemCount() == 12; }));

    ui().书架->click();
    select(title);
    trigger("打开书页");
    EXPECT_TRUE(shelf().isVisible()); // the book window opens over the shelf
    BookInfoWindow* info = nullptr;
    // The book window is a separate top-level widget, so it is found among the visible ones. Its
    // record fills in asynchronously, hence the settle that follows.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<BookInfoWindow*>(top); found && found->isVisible()) {
            info = found;
        }
    }
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(settle([&] { return info->record().title == "竹林听雨"_gbk; }));
}

TEST_F(BookshelfWindowTest, RefreshingAllBookmarksMarksNewChaptersWithBothSitesRules) {
    // 2445: the site's newest chapter moved on past the stored one, where the bookmark is.
    const std::string older = "/Html/Book/2/2445/24450010.shtml";
    // Stale newest and bookmark are equal, so the row starts as waiting. The refresh then sees the
    // site's later chapter and marks it updated.
    addBook("2445", 0, older, older);
    // 3456 on site 1: the bookmark is at the newest chapter.
    const BookInfo ocean = addBook("3456", 1, "/placeholder");
    // This moves the 3456 bookmark onto its site-1 newest chapter, so after the refresh it stays
    // waiting and keeps site "1" in column 11.
    ASSERT_TRUE(ExecuteSql(MoveBookmarkSql("新"_gbk, ocean.newestChapterUrl, "1", ocean.title)));
    // 99999 has no page: its row stays as it is.
    NewBookmark lost;
    lost.bookNumber = "99999";
    lost.title = "找不到的书"_gbk;
    lost.site = "0";
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(lost)));

    shelf();
    shelfButton()->click();
    EXPECT_EQ(cellOf(QStringLiteral("竹林听雨"), 0), QStringLiteral("等待更新"));

    QStringList labels;
    bool readerDisabled = false;
    // A zero-interval timer fires on each pass of the event loop while settle pumps. It records
    // whether the reader was ever disabled and each change of the busy label's text.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        readerDisabled |= !window().isEnabled();
        const QString text = busy()->text();
        if (busy()->isVisible() && (labels.isEmpty() || labels.last() != text)) {
            labels << text;
        }
    });
    watch.start(0);
    // The first click loaded the list; this second click starts the refresh and disables the
    // button at once.
    shelfButton()->click();
    EXPECT_FALSE(shelfButton()->isEnabled());
    // QAbstractButton::click does nothing on a disabled button, so no second refresh begins.
    shelfButton()->click(); // a disabled button starts nothing
    ASSERT_TRUE(settle([&] { return !shelf().Refreshing(); }));
    watch.stop();

    EXPECT_TRUE(readerDisabled);
    EXPECT_TRUE(window().isEnabled());
    EXPECT_TRUE(shelfButton()->isEnabled());
    EXPECT_FALSE(busy()->isVisible());
    ASSERT_FALSE(labels.isEmpty());
    // The expected labels include both a first pass and a "二次处理" pass, then the finish text as the
    // last one seen.
    EXPECT_TRUE(labels.contains(QStringLiteral("正在启动线程,1请稍后......")));
    EXPECT_TRUE(labels.contains(QStringLiteral("二次处理正在启动线程,1请稍后......")));
    EXPECT_TRUE(labels.contains(QStringLiteral("正在更新数据,请稍后......线程数[ 0 ]个。")));
    EXPECT_EQ(labels.last(), QStringLiteral("数据更新完成,谢谢使用......"));

    EXPECT_EQ(cellOf(QStringLiteral("竹林听雨"), 0), QStringLiteral("有更新了"));
    EXPECT_EQ(ToGbk(cellOf(QStringLiteral("竹林听雨"), 8)), older); // the bookmark stays
    EXPECT_EQ(cellOf(FromGbk(ocean.title), 0), QStringLiteral("等待更新"));
    EXPECT_EQ(cellOf(FromGbk(ocean.title), 11), QStringLiteral("1"));
    EXPECT_EQ(cellOf(QStringLiteral("找不到的书"), 0), QStringLiteral("等待更新"));
    const QString log = ui().编辑框3->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("书签错误：")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("书签：") + FromGbk(BookPageUrl("3456", "1", true).url)));
}

TEST_F(BookshelfWindowTest, AStopRequestLetsTheRunningWorkersFinishAndRestoresTheWindows) {
    // Ten rows give the stop request time to land while workers are still to be started.
    for (int number = 1100; number < 1110; ++number) {
        addBook(std::to_string(number), 0, "/x.shtml");
    }
    shelf();
    shelfButton()->click();
    shelfButton()->click();
    // Two books done (the demo answers at once, so workers end before the next starts).
    ASSERT_TRUE(
        settle([&] { return ui().编辑框3->toPlainText().count(QStringLiteral("书签：")) >= 2; }));
    // A double-click on the busy label is the stop request. The event is built by hand and sent
    // straight to the label.
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                      busy()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(busy(), &press);
    ASSERT_TRUE(settle([&] { return !shelf().Refreshing(); }));
    EXPECT_TRUE(window().isEnabled());
    EXPECT_TRUE(shelfButton()->isEnabled());
    const int logged = ui().编辑框3->toPlainText().count(QStringLiteral("书签："));
    EXPECT_GE(logged, 2);
    // At least the two books already logged finish, and fewer than all ten shows that starting
    // stopped.
    EXPECT_LT(logged, 10); // no worker was started after the stop
}

TEST_F(BookshelfWindowTest, ARefreshStillRunningWhenTheWindowsGoHarmsNothing) {
    for (int number = 1100; number < 1106; ++number) {
        addBook(std::to_string(number), 0, "/x.shtml");
    }
    shelf();
    shelfButton()->click();
    shelfButton()->click();
    ASSERT_TRUE(
        settle([&] { return ui().编辑框3->toPlainText().count(QStringLiteral("书签：")) >= 1; }));
    // The shut-down asks for confirmation, and this answers yes.
    dialogs.confirmAnswers = {true};
    window().close(); // the shut-down closes the shelf and the store
    // The workers finish on their own; what they post finds no window and no store.
    QElapsedTimer clock;
    clock.start();
    // Pumps events for 1.5 s so replies from workers still running are delivered after the window
    // and store are gone. Reaching SUCCEED without a crash is the check.
    while (clock.elapsed() < 1500) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    SUCCEED();
}

TEST_F(BookshelfWindowTest, RefreshingOneBookmarkUpdatesItsBookDataOrSaysItCouldNot) {
    const std::string older = "/Html/Book/2/2445/24450010.shtml";
    const BookInfo book = addBook("2445", 0, older, older);
    NewBookmark lost;
    lost.bookNumber = "99999";
    lost.title = "找不到的书"_gbk;
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(lost)));
    shelf();
    shelfButton()->click();

    select(QStringLiteral("竹林听雨"));
    // A single refresh runs without disabling the shelf. It replaces column 7 (newest URL) with
    // the site's value, leaves column 8 (the bookmark) as it was, and marks the row updated.
    trigger("更新书签信息");
    EXPECT_TRUE(shelf().isEnabled());
    EXPECT_EQ(cellOf(QStringLiteral("竹林听雨"), 0), QStringLiteral("有更新了"));
    EXPECT_EQ(ToGbk(cellOf(QStringLiteral("竹林听雨"), 7)), book.newestChapterUrl);
    EXPECT_EQ(ToGbk(cellOf(QStringLiteral("竹林听雨"), 8)), older); // the bookmark stays

    dialogs.shown.clear();
    select(QStringLiteral("找不到的书"));
    trigger("更新书签信息");
    // A failing single refresh shows exactly one message and leaves the row waiting.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("更新出错。。。"));
    EXPECT_EQ(cellOf(QStringLiteral("找不到的书"), 0), QStringLiteral("等待更新"));
}

class SearchWindowTest : public BookshelfWindowTest {
protected:
    QTreeWidget* results() { return control<QTreeWidget>("超级列表框2"); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    // `by` is the index in 组合框1. The tests use 0 for title and 1 for author, and index 2 ("主角")
    // gives the same rows as the author search.
    void search(int siteIndex, int by, const QString& keyword) {
        control<QComboBox>("采集站点框")->setCurrentIndex(siteIndex);
        control<QComboBox>("组合框1")->setCurrentIndex(by);
        control<QLineEdit>("编辑框1")->setText(keyword);
        button("按钮2")->click();
    }
    QString pageText() { return control<QLabel>("透明标签1")->text(); }
    // Enabled states of 按钮1, 按钮3, 按钮4 and 按钮5, in that order.
    std::vector<bool> paging() {
        return {button("按钮1")->isEnabled(), button("按钮3")->isEnabled(),
                button("按钮4")->isEnabled(), button("按钮5")->isEnabled()};
    }
};

TEST_F(SearchWindowTest, SearchesFillTheListPerSiteAndPageByTheRules) {
    shelf();
    search(0, 0, QStringLiteral("传")); // title, site 0
    // A search switches to the results tab, index 1, and leaves the shelf button untouched.
    EXPECT_EQ(control<QTabWidget>("高级选择夹1")->currentIndex(), 1);
    EXPECT_EQ(shelfButton()->text(), QStringLiteral("载入书签"));
    ASSERT_EQ(results()->topLevelItemCount(), 5);
    // Column 9 holds the site index of the result.
    EXPECT_EQ(results()->topLevelItem(0)->text(9), QStringLiteral("0"));
    EXPECT_TRUE(results()->topLevelItem(0)->text(1).contains(QStringLiteral("传")));
    EXPECT_FALSE(results()->topLevelItem(0)->text(0).isEmpty());
    EXPECT_EQ(button("按钮2")->text(), QStringLiteral("搜索小说"));
    EXPECT_FALSE(busy()->isVisible());

    search(1, 1, QStringLiteral("听潮生")); // author, site 1: two pages
    ASSERT_EQ(results()->topLevelItemCount(), 5);
    EXPECT_EQ(results()->topLevelItem(0)->text(2), QStringLiteral("听潮生"));
    EXPECT_EQ(results()->topLevelItem(0)->text(9), QStringLiteral("1"));
    // Five rows per page, with 4 on the last page, so this author has 9 results over two pages.
    EXPECT_EQ(pageText(), QStringLiteral("共 1 / 2 页"));
    EXPECT_TRUE(control<QLabel>("透明标签1")->isVisible());
    EXPECT_EQ(paging(), (std::vector<bool>{false, false, true, true}));
    button("按钮5")->click(); // 尾 页
    EXPECT_EQ(pageText(), QStringLiteral("共 2 / 2 页"));
    EXPECT_EQ(results()->topLevelItemCount(), 4);
    EXPECT_EQ(paging(), (std::vector<bool>{true, true, false, false}));
    button("按钮3")->click(); // 上一页
    EXPECT_EQ(pageText(), QStringLiteral("共 1 / 2 页"));

    search(1, 2, QStringLiteral("听潮生")); // 主角 searches by author
    EXPECT_EQ(results()->topLevelItemCount(), 5);
    EXPECT_EQ(results()->topLevelItem(0)->text(2), QStringLiteral("听潮生"));
}

TEST_F(SearchWindowTest, ASingleHitOpensTheBookAndNoHitKeepsTheRows) {
    shelf();
    // A single result skips the list: it opens the book window directly, with no dialog.
    search(1, 0, QStringLiteral("雪夜归人"));
    EXPECT_TRUE(dialogs.shown.empty());
    BookInfoWindow* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<BookInfoWindow*>(top); found && found->isVisible()) {
            info = found;
        }
    }
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(settle([&] { return info->record().title == "雪夜归人"_gbk; }));

    search(0, 0, QStringLiteral("传"));
    ASSERT_EQ(results()->topLevelItemCount(), 5);
    // With no hit, the message appears, the previous five rows stay, and the page text resets to 0
    // / 0.
    search(0, 0, QStringLiteral("无此书名"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("没有找到你想要的小说o(︶︿︶)o "));
    EXPECT_EQ(results()->topLevelItemCount(), 5);
    EXPECT_EQ(pageText(), QStringLiteral("共 0 / 0 页"));

    dialogs.shown.clear();
    // A blank-only keyword counts as empty.
    search(0, 0, QStringLiteral("   "));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("错误：请填写要搜索的文字!"));
}

TEST_F(SearchWindowTest, AResultLeadsToItsDirectoryAndItsMenuHidesTheBookmarkItems) {
    shelf();
    search(1, 1, QStringLiteral("听潮生"));
    QTreeWidgetItem* first = results()->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    const QString directory = first->text(8);
    results()->setCurrentItem(first);

    // Emitting the signal directly opens the shared context menu for a result row. The
    // bookmark-only items are hidden and the book items stay visible.
    emit results()->customContextMenuRequested(results()->visualItemRect(first).center());
    auto visible = [&](const char* item) {
        return shelf()
            .contextMenu()
            ->findChild<QAction*>(QStringLiteral("菜单") + QString::fromUtf8(item))
            ->isVisible();
    };
    EXPECT_FALSE(visible("打开书签地址"));
    EXPECT_FALSE(visible("删除书签"));
    EXPECT_TRUE(visible("打开书页"));
    EXPECT_TRUE(visible("打开目录"));
    shelf().contextMenu()->close();

    // A double-click opens the result's directory in the reader and switches the reader to the
    // result's site. The directory URL goes into the address box's Tag.
    emit results()->itemDoubleClicked(first, 0);
    EXPECT_FALSE(shelf().isVisible());
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), directory);
    EXPECT_TRUE(settle([&] { return ui().树型框1->topLevelItemCount() > 0; }));

    // A right click on a bookmark shows every item again.
    ui().书架->click();
    shelfButton()->click();
    QTreeWidgetItem* bookmark = list()->topLevelItem(0);
    // The same menu, opened from the bookmark list, makes the bookmark items visible again.
    emit list()->customContextMenuRequested(list()->visualItemRect(bookmark).center());
    EXPECT_TRUE(visible("打开书签地址"));
    EXPECT_TRUE(visible("删除书签"));
    shelf().contextMenu()->close();
}

TEST_F(SearchWindowTest, TheMainWindowsSearchBoxSearchesFromEnter) {
    QLineEdit* box = ui().搜索框;
    EXPECT_EQ(box->text(), QStringLiteral("搜索小说:"));
    // The box's own prompt text counts as empty: the search is refused, and no shelf window is
    // created.
    ui().搜索钮->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("请输入搜索内容！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(window().bookshelfWindow(), nullptr);

    box->setText(QStringLiteral("typed before"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                      box->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A mouse press on the box clears whatever it holds.
    QCoreApplication::sendEvent(box, &press);
    EXPECT_TRUE(box->text().isEmpty());
    box->setText(QStringLiteral("传"));
    // Enter runs the search: it creates the shelf, copies the keyword into the shelf's own box and
    // fills the results.
    emit box->returnPressed();
    ASSERT_NE(window().bookshelfWindow(), nullptr);
    EXPECT_TRUE(shelf().isVisible());
    EXPECT_EQ(control<QLineEdit>("编辑框1")->text(), QStringLiteral("传"));
    EXPECT_EQ(results()->topLevelItemCount(), 5);
}

TEST_F(BookshelfWindowTest, AddingABookmarkReloadsALoadedList) {
    shelf();
    shelfButton()->click();
    shelf().close();
    ui().编辑框1->setText(
        QString::fromStdString(url("rdzw.localhost", "/Html/Book/2/2445/24450004.shtml")));
    ui().读取->click();
    // Adding a bookmark while the list is loaded reloads it, even with the shelf closed. The new
    // row's chapter column (6) matches the reader's chapter title label.
    ui().加书签->click();
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(cellOf(QStringLiteral("竹林听雨"), 6), ui().标签3->text());
}

} // namespace
