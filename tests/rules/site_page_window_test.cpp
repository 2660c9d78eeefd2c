// The windows reading the UTF-8 twins of the demo sites, with 网页编码 naming UTF-8 or
// saying 自动: characters outside GBK reach every control that shows a page's text.
#include "discover/book_info_window.h"
#include "discover/category_window.h"
#include "platform/control_text_ui.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "shelf/bookshelf_window.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// The sentence that every demo chapter used here is expected to contain. Its two rare ideographs
// and the emoji lie outside GBK, so it appears only when the page is decoded as UTF-8.
const QString kRareSentence = QStringLiteral("石上刻着𠀀与𪚥两个字，旁边画了一个😀。");

// Every test runs once per parameter, and the parameter is passed to PointRuleAtUtf8Twin for both
// sites.
class Utf8SiteWindow : public test::MainWindowFixture,
                       public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        ASSERT_TRUE(test::PointRuleAtUtf8Twin(kSiteRdzw, site.port(), GetParam()));
        ASSERT_TRUE(test::PointRuleAtUtf8Twin(kSiteKanshuzhan, site.port(), GetParam()));
        // open() runs only after both sites' rules point at the twins on the live port.
        open();
    }

    QString twin(const std::string& path) {
        return QStringLiteral("http://utf8.kanshuzhan.localhost:%1%2")
            .arg(site.port())
            .arg(QString::fromStdString(path));
    }
    // The expected chapter title is looked up in the demo catalogue by site, book id and chapter
    // number.
    static QString chapterTitle(int siteIndex, const char* id, int chapter) {
        return QString::fromStdString(demo::ChapterTitle(*demo::FindBook(siteIndex, id), chapter));
    }
    // Site 1 is chosen before the address is typed and 读取 is pressed.
    void read(const QString& address) {
        reader().reading.currentSiteIndex = 1;
        ui().编辑框1->setText(address);
        ui().读取->click();
    }
    // Pumps events in 20 ms slices until done holds or 10 s pass, then checks done once more, so a
    // condition met during the last slice still counts.
    static bool settle(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    // Returns the first visible BookInfoWindow among the top-level widgets, or null when none is
    // shown.
    static BookInfoWindow* shownBookWindow() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<BookInfoWindow*>(w); found && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }
    // Clicks 书架 only when no bookshelf window exists yet, so later calls return the window already
    // open.
    BookshelfWindow& shelf() {
        if (!window().bookshelfWindow()) {
            ui().书架->click();
        }
        return *window().bookshelfWindow();
    }
    // The name arrives as UTF-8 bytes and is decoded before the lookup. The result is null when no
    // child of type T has that name.
    template <typename T> T* shelfControl(const char* name) {
        return shelf().findChild<T*>(QString::fromUtf8(name));
    }

    demo::DemoSite site;
};

TEST_P(Utf8SiteWindow, AChapterItsNextChapterAndTheDirectoryShowTheirText) {
    read(twin("/files/article/html/0/96/960001.html"));
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("灯下𠀀旧事 - ")))
        << window().windowTitle().toStdString();
    EXPECT_EQ(ui().标签3->text(), chapterTitle(demo::kKanshuzhanUtf8, "96", 1));
    EXPECT_TRUE(ui().编辑框2->toPlainText().contains(kRareSentence));

    // 下一章 moves to chapter 2, whose text is expected to hold the same sentence.
    ui().下一章->click();
    EXPECT_EQ(ui().标签3->text(), chapterTitle(demo::kKanshuzhanUtf8, "96", 2));
    EXPECT_TRUE(ui().编辑框2->toPlainText().contains(kRareSentence));

    // Site 1 loads the box's address as it is; the directory page names its charset only in
    // a <meta> tag.
    ui().编辑框1->setText(twin("/files/article/html/0/96/"));
    // The twin book 96 is expected to list five chapters, with the last at index 4.
    ui().超级按钮1->click();
    ASSERT_EQ(ui().树型框1->topLevelItemCount(), 5);
    EXPECT_EQ(ui().树型框1->topLevelItem(4)->text(0), chapterTitle(demo::kKanshuzhanUtf8, "96", 5));
}

TEST_P(Utf8SiteWindow, TheBookPageAndASearchByTitleShowTheirText) {
    read(twin("/files/article/html/4/4321/43210002.html"));
    ui().书页按钮->click();
    BookInfoWindow* book = shownBookWindow();
    ASSERT_NE(book, nullptr);
    auto* title = book->findChild<QLabel*>(QStringLiteral("标签6"));
    // The title label is polled until it holds the expected text, because the window may appear
    // before the label is filled.
    EXPECT_TRUE(settle([&] { return title->text() == QStringLiteral("雪夜😀归人"); }))
        << title->text().toStdString();
    EXPECT_EQ(book->findChild<QLabel*>(QStringLiteral("标签2"))->text(), QStringLiteral("北辰𪚥"));
    book->close();

    shelf();
    // Site 1 and the first search type are chosen. A search for the single rare character is
    // expected to find two books, in this order.
    shelfControl<QComboBox>("采集站点框")->setCurrentIndex(1);
    shelfControl<QComboBox>("组合框1")->setCurrentIndex(0);
    shelfControl<QLineEdit>("编辑框1")->setText(QStringLiteral("𠀀"));
    shelfControl<QPushButton>("按钮2")->click();
    auto* results = shelfControl<QTreeWidget>("超级列表框2");
    ASSERT_EQ(results->topLevelItemCount(), 2);
    EXPECT_EQ(results->topLevelItem(0)->text(1), QStringLiteral("沧海𠀀行舟"));
    EXPECT_EQ(results->topLevelItem(1)->text(1), QStringLiteral("灯下𠀀旧事"));
}

TEST_P(Utf8SiteWindow, ACategoryPageOfSiteZeroShowsItsRows) {
    // Builds a category window over the main window, with a callback that ignores its argument.
    CategoryWindow browser(window(), &window(), QPixmap(), [](const std::string&) {});
    const QList<QTreeWidgetItem*> found = browser.tree()->findItems(
        QStringLiteral("玄幻魔法"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // Emitting itemDoubleClicked directly opens the category the same way a double-click on that
    // row would.
    emit browser.tree()->itemDoubleClicked(found[0], 0);
    ASSERT_GT(browser.list()->topLevelItemCount(), 0);
    EXPECT_EQ(browser.list()->topLevelItem(0)->text(1), QStringLiteral("星河𠀀长歌"));
    EXPECT_EQ(browser.list()->topLevelItem(0)->text(2),
              chapterTitle(demo::kRdzwUtf8, "1234", 3200));
}

TEST_P(Utf8SiteWindow, ABookmarkIsStoredAndRefreshedUnderItsTitle) {
    read(twin("/files/article/html/4/4321/43210002.html"));
    ui().加书签->click();
    auto stored = [] {
        for (const BookmarkRecord& r : ReadBookmarks()) {
            if (r.shuhao == 4321) {
                return r;
            }
        }
        return BookmarkRecord{};
    };
    // Stored fields are GBK bytes, so they are converted to UTF-8 before being compared with texts
    // that hold characters outside GBK.
    EXPECT_EQ(GbkToUtf8(stored().name), "雪夜😀归人");
    EXPECT_EQ(GbkToUtf8(stored().zuozhe), "北辰𪚥");

    // The refresh writes the row whose title the page gives: only the right title brings
    // the stale data back.
    ASSERT_TRUE(ExecuteSql(
        RefreshBookSql({"4321", "stale", "stale", "stale", "stale", "", ""}, stored().name)));
    shelf();
    shelfControl<QPushButton>("藏书架")->click();
    auto* list = shelfControl<QTreeWidget>("超级列表框1");
    // Selects the row whose column 2 holds the title; if several match, the last one stays
    // selected.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(2) == QStringLiteral("雪夜😀归人")) {
            list->setCurrentItem(list->topLevelItem(i));
        }
    }
    ASSERT_NE(list->currentItem(), nullptr);
    // The action is triggered directly, and one event pass is all the test allows before it checks
    // that the row has chapter 15 of book 4321 again.
    shelf().contextMenu()->findChild<QAction*>(QStringLiteral("菜单更新书签信息"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(GbkToUtf8(stored().zuozhe), "北辰𪚥");
    EXPECT_EQ(GbkToUtf8(stored().lx_zx),
              demo::ChapterTitle(*demo::FindBook(demo::kKanshuzhanUtf8, "4321"), 15));
}

// Each test is instantiated twice. Index 0 and 1 become Named and Detected because gtest parameter
// names may only hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(NamedOrDetected, Utf8SiteWindow, ::testing::Values("UTF-8", "自动"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.index == 0 ? "Named" : "Detected");
                         });

} // namespace
