/*
 * Drives the main window against a local demo site to check 加书签 end to end. The stored row is
 * compared field by field with what ScrapeBookPage reads from the same book page, and a later
 * chapter moves only the bookmark. A full shelf shows one message and changes nothing, the book
 * information window opens for the book being read and leads back to its directory, and an
 * unusable shelf file is reported at start-up and left byte for byte as it was. SetUp starts the
 * site on any free port, points the rules at that port and only then opens the window.
 */
#include "discover/book_info_window.h"
#include "discover/book_page.h"
#include "platform/control_text_ui.h"
#include "platform/paths.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class Bookmarking : public test::MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        open();
    }

    std::string url(const char* host, const std::string& path) {
        return "http://" + std::string(host) + ":" + std::to_string(site.port()) + path;
    }
    // The GBK address is converted for the address box, and every read is expected to leave 加书签
    // enabled.
    void read(const std::string& address, int siteIndex) {
        reader().reading.currentSiteIndex = siteIndex;
        ui().编辑框1->setText(FromGbk(address));
        ui().读取->click();
        ASSERT_TRUE(ui().加书签->isEnabled());
    }
    // Finds a row by book number and returns nullopt when there is none.
    std::optional<BookmarkRecord> row(long long number) {
        for (const BookmarkRecord& r : ReadBookmarks()) {
            if (r.shuhao == number) {
                return r;
            }
        }
        return std::nullopt;
    }
    // Pumps events in 20 ms slices for up to 5 s, then checks done one last time.
    static bool settle(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    demo::DemoSite site;
};

TEST_F(Bookmarking, AddingAChapterStoresTheBookWithEveryFieldOfItsPage) {
    const std::string chapter = url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml");
    read(chapter, 0);
    // The chapter title is taken from the 读取 button's tag before bookmarking, because lx_sq is
    // expected to receive that value.
    const std::string chapterTitle = Tag(ui().读取);
    ui().加书签->click();
    EXPECT_EQ(ui().编辑框2->toPlainText(), QStringLiteral("\n\n 更新书签成功！"));
    EXPECT_FALSE(ui().加书签->isEnabled());
    EXPECT_FALSE(ui().图片显示框->isVisible());

    // The book page is scraped independently, so the expectations follow whatever the demo page
    // holds rather than fixed texts.
    const BookPageResult page =
        ScrapeBookPage(BookPageUrl("2445", "0", true).url, 0); // what the book page says
    ASSERT_EQ(page.error, HttpError::None);
    const std::optional<BookmarkRecord> r = row(2445);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "竹林听雨"_gbk);
    EXPECT_EQ(r->zuozhe, page.book.author);
    EXPECT_EQ(r->zuozhe, "南山樵夫"_gbk);
    EXPECT_EQ(r->lx_zt, page.book.status);
    EXPECT_EQ(r->lx_zx, page.book.newestChapterTitle);
    EXPECT_EQ(r->lx_zxurl, page.book.newestChapterUrl);
    EXPECT_EQ(r->lx_sy, page.book.bookPageUrl);
    EXPECT_EQ(r->lx_ml, page.book.directoryUrl);
    EXPECT_EQ(r->lx_sq, chapterTitle);
    EXPECT_EQ(r->lx_squrl, chapter);
    EXPECT_EQ(r->zd, "0");
    EXPECT_FALSE(r->lx_zx.empty());

    // A later chapter of the same book moves only the bookmark.
    const std::string later = url("rdzw.localhost", "/Html/Book/2/2445/24450007.shtml");
    read(later, 0);
    ui().加书签->click();
    // Two rows remain: the example book and this one.
    EXPECT_EQ(CountBookmarks(), 2);
    BookmarkRecord moved = *row(2445);
    EXPECT_EQ(moved.lx_squrl, later);
    EXPECT_EQ(moved.lx_sq, Tag(ui().读取));
    EXPECT_NE(moved.lx_sq, chapterTitle);
    moved.lx_sq = r->lx_sq;
    moved.lx_squrl = r->lx_squrl;
    EXPECT_EQ(moved.name, r->name);
    EXPECT_EQ(moved.zuozhe, r->zuozhe);
    EXPECT_EQ(moved.lx_zx, r->lx_zx);
    EXPECT_EQ(moved.lx_sy, r->lx_sy);
    EXPECT_EQ(moved.zd, r->zd);
}

TEST_F(Bookmarking, TheFortyFirstBookIsRefusedWithTheTableAndThePaneUnchanged) {
    // The shelf is filled to kBookshelfCapacity with direct inserts, so only the refusal made
    // through the button is exercised.
    for (int i = 0; CountBookmarks() < kBookshelfCapacity; ++i) {
        NewBookmark b;
        b.bookNumber = std::to_string(9000 + i);
        b.title = "满架"_gbk + std::to_string(i);
        ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(b)));
    }
    const std::vector<BookmarkRecord> before = ReadBookmarks();
    read(url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html"), 1);
    const QString pane = ui().编辑框2->toPlainText();
    // Earlier dialogs are cleared so that exactly the message from this click is counted.
    dialogs.shown.clear();
    ui().加书签->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("书架已经满了，请清理一下吧！"));
    EXPECT_EQ(dialogs.shown[0].caption, QString());
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui().编辑框2->toPlainText(), pane);
    EXPECT_EQ(ReadBookmarks().size(), before.size());
    EXPECT_FALSE(row(4321));
    // The site index chosen for the read is left unchanged by the refused add.
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);
}

TEST_F(Bookmarking, BookInformationOpensForTheBookBeingReadAndLeadsBack) {
    read(url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html"), 1);
    ui().书页按钮->click();
    // The loop keeps the last visible BookInfoWindow it finds.
    BookInfoWindow* book = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<BookInfoWindow*>(w); found && found->isVisible()) {
            book = found;
        }
    }
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->site(), 1);
    auto* directory = book->findChild<QPushButton*>(QStringLiteral("按钮2"));
    // The record is read only after 按钮2 becomes enabled, and the wait gives up after 5 s.
    ASSERT_TRUE(settle([&] { return directory->isEnabled(); }));
    EXPECT_EQ(book->record().title, "雪夜归人"_gbk);
    EXPECT_EQ(book->record().author, "北辰"_gbk);
    EXPECT_TRUE(book->findChild<QLabel*>(QStringLiteral("标签7"))->isVisible()); // noimg.gif

    directory->click();
    // Clicking 按钮2 is expected to fill the main window's directory tree.
    EXPECT_TRUE(settle([&] { return ui().树型框1->topLevelItemCount() > 0; }));
    EXPECT_TRUE(window().isVisible());
}

TEST_F(Bookmarking, AnUnusableBookshelfFileIsReportedAtStartUpAndLeftAsItWas) {
    // The shelf the fixture opened is closed before its file is overwritten.
    CloseBookshelf();
    // The file is 2048 zero bytes with a text placed at offset 4. The checks below show that
    // neither start-up nor a failed bookmark rewrites it.
    std::string jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    test::WriteBytes(BookshelfPath(), jet); // replaces the file the first window made
    dialogs.shown.clear();
    open();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("数据库无法连接，请重启软件后重试！"));
    EXPECT_EQ(test::ReadBytes(BookshelfPath()), jet);

    read(url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml"), 0);
    ui().加书签->click();
    // With no usable store, adding a bookmark shows the failure text in the pane.
    EXPECT_EQ(ui().编辑框2->toPlainText(), QStringLiteral("\n\n书签更新失败，如有疑问请联系作者"));
    EXPECT_EQ(test::ReadBytes(BookshelfPath()), jet);
}

} // namespace
