/*
 * Drives CategoryWindow on top of the main window fixture. Each test starts the demo site, points
 * the rules at it, opens the main window and creates the browser with a callback that stores the
 * book number it hands out. Helpers find controls by object name or caption, fake double clicks
 * and menu commands by emitting signals or triggering actions, and pump the event loop until a
 * condition holds. The tests cover the first layout, loading categories, paging, a page that never
 * arrives, the guard against a second load, and handing a chosen book to the reader or to the book
 * information window.
 */
#include "discover/book_info_window.h"
#include "discover/category_window.h"
#include "platform/control_text_ui.h"
#include "platform/ini_file.h"
#include "rules/site_rules.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"
#include "ui/list_skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class CategoryWindowTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        open();
        // The callback keeps the last book number in remembered, which the book page test checks.
        browser = std::make_unique<CategoryWindow>(
            window(), &window(), QPixmap(),
            [this](const std::string& number) { remembered = number; });
    }
    // The browser is destroyed here, before the fixture's other members and its base.
    void TearDown() override { browser.reset(); }

    QTreeWidget* list() { return browser->list(); }
    QTreeWidget* tree() { return browser->tree(); }
    // A missing control records a failure and returns null, so the test reports the missing name
    // before any later step uses it.
    template <typename T> T* control(const char* name) {
        T* found = browser->findChild<T*>(QString::fromUtf8(name));
        if (!found) {
            ADD_FAILURE() << "the category window has no control " << name;
        }
        return found;
    }
    // The paging buttons are found by their visible caption, including the blank inside 首 页 and 尾
    // 页.
    QPushButton* button(const char* caption) {
        for (QPushButton* b : browser->findChildren<QPushButton*>()) {
            if (b->text() == QString::fromUtf8(caption)) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    QLabel* pageText() { return control<QLabel>("透明标签1"); }
    QLabel* busy() { return control<QLabel>("标签1"); }
    // A double click on the tree item with this caption.
    void choose(const char* caption) {
        const QList<QTreeWidgetItem*> found =
            tree()->findItems(QString::fromUtf8(caption), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption;
        emit tree()->itemDoubleClicked(found[0], 0);
    }
    // Collects column c of every row in list order, so two listings compare equal only with the
    // same rows in the same order.
    QStringList column(int c) {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            out << list()->topLevelItem(i)->text(c);
        }
        return out;
    }
    // Which of 首 页, 上一页, 下一页, 尾 页 are enabled, in that order.
    std::vector<bool> pagingEnabled() {
        std::vector<bool> out;
        for (const char* caption : {"首 页", "上一页", "下一页", "尾 页"}) {
            QPushButton* b = button(caption);
            out.push_back(b && b->isEnabled());
        }
        return out;
    }
    // Menu actions are named 菜单 followed by the item's caption.
    void trigger(const char* item) {
        QAction* a = browser->contextMenu()->findChild<QAction*>(QStringLiteral("菜单") +
                                                                 QString::fromUtf8(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        QApplication::processEvents(); // the commands run after the menu has closed
    }
    // Polls done, handling events in 20 ms slices for up to ms milliseconds (20 s by default). It
    // checks done once more at the end, so a success that lands on the deadline still counts.
    static bool settle(const std::function<bool()>& done, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    demo::DemoSite site;
    std::unique_ptr<CategoryWindow> browser;
    std::string remembered;
};

// A new browser shows its fixed size, title and chrome, and a tree of the root with 12 expanded
// children. It shows an empty 7-column list, no enabled paging button and no busy label.
TEST_F(CategoryWindowTest, OpensEmptyWithTheCategoryTreeAndItsChrome) {
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->size(), QSize(734, 488));
    EXPECT_EQ(control<QLabel>("标题栏")->text(), QStringLiteral("  分类查看  -  岚溪小说阅读器"));
    EXPECT_EQ(Tag(browser->findChild<QWidget*>(QStringLiteral("标题栏按钮_关闭"))), "分类窗口"_gbk);
    EXPECT_EQ(list()->property(kListSkinTypeProperty).toInt(), kListSkinType);

    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("小说分类"));
    ASSERT_EQ(root->childCount(), 12);
    EXPECT_EQ(root->child(11)->text(0), QStringLiteral("最新更新"));
    EXPECT_TRUE(root->isExpanded());

    EXPECT_EQ(list()->topLevelItemCount(), 0); // nothing loads until a category is chosen
    ASSERT_EQ(list()->columnCount(), 7);
    // A width of 0 marks a hidden column, and widths are checked only for the visible ones.
    const int widths[] = {0, 100, 220, 120, 80, 0, 0};
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list()->isColumnHidden(c), widths[c] == 0);
        if (widths[c] != 0) {
            EXPECT_EQ(list()->columnWidth(c), widths[c]);
        }
    }
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(busy()->isVisible());
}

// Both categories map to id 1, so they load the same listing, while 玄幻魔法 (id 3) loads a different
// one. A first page of three enables only the forward buttons.
TEST_F(CategoryWindowTest, SciFiAndHorrorLoadTheSameListing) {
    choose("科幻小说");
    EXPECT_EQ(browser->categoryId(), 1);
    const QStringList sciFi = column(1);
    ASSERT_FALSE(sciFi.isEmpty());
    EXPECT_FALSE(column(0).contains(QString())); // every row has its 书号
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 1 / 3页"));
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(tree()->isEnabled());
    EXPECT_FALSE(busy()->isVisible());

    choose("玄幻魔法");
    EXPECT_EQ(browser->categoryId(), 3);
    EXPECT_NE(column(1), sciFi);

    choose("恐怖灵异");
    EXPECT_EQ(browser->categoryId(), 1);
    EXPECT_EQ(column(1), sciFi);
}

// Each click loads before it returns, so the page text and buttons can be checked right after it.
TEST_F(CategoryWindowTest, TheLastOfThreePagesOnlyPagesBack) {
    choose("网游竞技");
    button("尾 页")->click();
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 3 / 3页"));
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{true, true, false, false}));
    const QStringList third = column(1);

    button("上一页")->click();
    EXPECT_EQ(browser->currentPage(), 2);
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 2 / 3页"));
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_NE(column(1), third);

    button("首 页")->click();
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 1 / 3页"));
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{false, false, true, true}));
}

// With the site stopped, the next page fails quietly. The list and the page text stay as they
// were, but the page numbers drop to 0 of 0, so only the backward buttons stay enabled.
TEST_F(CategoryWindowTest, APageThatDidNotComeKeepsTheListAndItsPageText) {
    choose("武侠修真");
    button("下一页")->click();
    const QStringList rows = column(1);
    ASSERT_FALSE(rows.isEmpty());
    site.stop();

    button("下一页")->click();
    EXPECT_EQ(column(1), rows);
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 2 / 3页"));
    EXPECT_EQ(browser->currentPage(), 0);
    EXPECT_EQ(browser->totalPages(), 0);
    EXPECT_EQ(pagingEnabled(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(tree()->isEnabled());
    EXPECT_FALSE(busy()->isVisible());
    EXPECT_TRUE(dialogs.shown.empty()); // no message
}

// The rule now points at a delayed page, so the load of 下一页 is still running when the timer fires
// 100 ms into it. Clicking 尾 页 then must leave the tree disabled and loading set, because a second
// load started inside the click would have finished and re-enabled the tree. After the outer click
// returns, the load is over.
TEST_F(CategoryWindowTest, APagingClickWhileAPageIsOnItsWayStartsNoSecondLoad) {
    choose("都市言情");
    ASSERT_TRUE(button("下一页")->isEnabled());
    // From now on every listing page takes a while to come (and then holds no rows).
    ASSERT_TRUE(IniWrite(RulePath(0), "分类采集"_gbk, "分页地址"_gbk,
                         "/test/delay?ms=400&c=<%分类%>&p=<%页码%>"_gbk));
    bool treeEnabledAfterClick = true;
    bool loadingAfterClick = false;
    QTimer::singleShot(100, browser.get(), [&] {
        EXPECT_TRUE(busy()->isVisible());
        EXPECT_FALSE(tree()->isEnabled());
        // A nested load would have run to its end inside this click.
        button("尾 页")->click();
        treeEnabledAfterClick = tree()->isEnabled();
        loadingAfterClick = browser->loading();
    });
    button("下一页")->click();
    EXPECT_FALSE(treeEnabledAfterClick);
    EXPECT_TRUE(loadingAfterClick);
    EXPECT_FALSE(browser->loading());
    EXPECT_TRUE(tree()->isEnabled());
}

// The reader is set to site 1 first, to show that opening a directory switches it back to site 0.
// Column 6 holds the newest chapter address, which becomes the Tag of 编辑框1.
TEST_F(CategoryWindowTest, OpeningADirectoryHandsTheNewestChapterToTheReaderWithSiteZero) {
    choose("异术超能");
    reader().reading.currentSiteIndex = 1;
    QTreeWidgetItem* row = list()->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    list()->setCurrentItem(row);
    const QString newest = row->text(6);
    ASSERT_TRUE(newest.startsWith(QStringLiteral("/Html/Book/")));

    // A right click on a listed book offers the menu.
    emit list()->customContextMenuRequested(list()->visualItemRect(row).center());
    EXPECT_TRUE(browser->contextMenu()->isVisible());
    browser->contextMenu()->close();

    trigger("打开目录");
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(reader().reading.currentSiteIndex, 0);
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), newest);
    // The directory loaded records its address as the last good one.
    const QString directory = QStringLiteral("http://rdzw.localhost:%1/").arg(site.port()) +
                              newest.left(newest.lastIndexOf(QLatin1Char('/')) + 1);
    // The directory loads after the command returns, so the test waits until 超级按钮1 records its
    // address.
    EXPECT_TRUE(settle([&] { return FromGbk(Tag(ui().超级按钮1)) == directory; }));
    EXPECT_GT(ui().树型框1->topLevelItemCount(), 1);

    // A double click on a row does the same.
    ShowAppWindow(browser.get(), &window(), false);
    QTreeWidgetItem* other = list()->topLevelItem(1);
    ASSERT_NE(other, nullptr);
    list()->setCurrentItem(other);
    emit list()->itemDoubleClicked(other, 0);
    EXPECT_FALSE(browser->isVisible());
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), other->text(6));
}

// Opening a book page leaves the browser visible. The number handed to the callback is the third
// '/' section of column 5 (section 0 is the empty text before the first slash), and a visible
// BookInfoWindow on site 0 loads that book's title.
TEST_F(CategoryWindowTest, OpeningABookPageShowsItsInformationOverTheBrowser) {
    choose("架空历史");
    QTreeWidgetItem* row = list()->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    list()->setCurrentItem(row);
    const std::string title = ToGbk(row->text(1));
    const QString bookPage = row->text(5); // /Book/<number>/Index.aspx

    trigger("打开书页");
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(FromGbk(remembered), bookPage.section(QLatin1Char('/'), 2, 2));
    BookInfoWindow* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<BookInfoWindow*>(top); found && found->isVisible()) {
            info = found;
        }
    }
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->site(), 0);
    EXPECT_TRUE(settle([&] { return info->record().title == title; }));
}

// Closing the browser only hides it and shows the hidden main window again. Showing the browser
// later brings back the same rows and page text.
TEST_F(CategoryWindowTest, ClosingOnlyHidesTheBrowserAndKeepsItsListing) {
    choose("军事侦探");
    EXPECT_EQ(browser->categoryId(), 12);
    const QStringList rows = column(1);
    window().hide();

    browser->close();
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(window().isVisible());

    ShowAppWindow(browser.get(), &window(), false);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(column(1), rows);
    EXPECT_EQ(pageText()->text(), QStringLiteral("共 1 / 3页"));
}

} // namespace
