/*
 * Tests BookInfoWindow against a local demo site. The site is started in SetUp and the site rules
 * are pointed at its port. The fixture opens the main window, shows a plain widget that the
 * window's close callback hides, and builds the book window on top of the main window. Each test
 * calls ShowBookInformation and then pumps the event loop with settle. An enabled 按钮2 marks that
 * the captions have arrived, and a hidden 标签8 marks that cover loading has ended.
 */
#include "discover/book_info_window.h"
#include "platform/control_text_ui.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_site.h"
#include "ui/button_skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

const QString kFailurePrefix = QStringLiteral("无法读取内容，请确保已连接到网络");

class BookWindow : public test::MainWindowFixture {
protected:
    void SetUp() override {
        // The port is read back through site.port() after starting, so every address and every
        // rule uses whichever port the site ended up on.
        ASSERT_TRUE(site.start(0));
        // This has to happen before any window reads its rules, or the window would fetch from the
        // port named in the rule files.
        test::PointRulesAtPort(site.port());
        main = &open();
        other.show();
        // The lambda is the window's leave callback; the two button tests check that `other` is
        // hidden after a click.
        book = std::make_unique<BookInfoWindow>(*main, [this] { other.hide(); });
    }

    std::string url(const char* host, const std::string& path) {
        return "http://" + std::string(host) + ":" + std::to_string(site.port()) + path;
    }
    template <typename T> T* control(const char* name) {
        T* found = book->findChild<T*>(QString::fromUtf8(name));
        // A missing control is recorded as a non-fatal failure, and null is still returned.
        if (!found) {
            ADD_FAILURE() << "the book window has no control " << name;
        }
        return found;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    // Lets the workers' results arrive; false when `done` never came true.
    static bool settle(const std::function<bool()>& done, int milliseconds = 5000) {
        QElapsedTimer clock;
        clock.start();
        // Events are processed in slices of up to 20 ms until `done` holds or the time runs out.
        while (!done() && clock.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // `done` is checked once more here, so a condition met during the last slice still counts.
        return done();
    }
    // Shows a book and waits until its captions are in.
    void show(const std::string& address, int siteIndex) {
        book->ShowBookInformation(address, siteIndex);
        // 按钮2 stays disabled while a showing is loading (see the next test), so its enabling marks
        // that the captions are filled.
        ASSERT_TRUE(settle([this] { return button("按钮2")->isEnabled(); }));
    }
    // A cover counts as shown only when 图片框1 holds a non-null pixmap.
    bool hasCover() { return !label("图片框1")->pixmap().isNull(); }

    demo::DemoSite site;
    MainWindow* main = nullptr;
    QWidget other; // stands in for the windows that hide when the reader takes over
    std::unique_ptr<BookInfoWindow> book;
};

TEST_F(BookWindow, IsAFramedWindowOfItsDesignSizeWithSkinnedButtons) {
    EXPECT_EQ(book->windowTitle(), QStringLiteral("书籍信息  by:岚溪少年"));
    EXPECT_EQ(book->size(), QSize(430, 460));
    EXPECT_TRUE(book->isWindow());
    EXPECT_FALSE(book->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(book->windowModality(), Qt::NonModal);
    EXPECT_TRUE(HasButtonSkin(book.get()));
    // 标签7 lies exactly over 图片框1, so its text appears where the picture would be.
    EXPECT_EQ(label("标签7")->geometry(), label("图片框1")->geometry());
    EXPECT_EQ(label("标签7")->text().remove(QLatin1Char('\n')), QStringLiteral("暂无图片"));
}

TEST_F(BookWindow, ShowsTheCaptionsIntroductionAndDecodedCover) {
    book->ShowBookInformation(url("rdzw.localhost", "/Book/1234/Index.aspx"), 0);
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(label("标签6")->text(), QStringLiteral("正在读取..."));
    EXPECT_TRUE(label("标签8")->isVisible());
    EXPECT_EQ(label("标签8")->text(), QStringLiteral("正在更新数据,请稍后......"));
    // Both buttons start disabled, so neither can act on a book that has not loaded.
    EXPECT_FALSE(button("按钮2")->isEnabled());
    EXPECT_FALSE(button("按钮3")->isEnabled());

    ASSERT_TRUE(settle([this] { return button("按钮2")->isEnabled(); }));
    const demo::Book& b = *demo::FindBook(0, "1234");
    EXPECT_EQ(book->record().title, "星河长歌"_gbk);
    EXPECT_EQ(label("标签6")->text(), QStringLiteral("星河长歌"));
    EXPECT_EQ(label("标签2")->text(), QStringLiteral("青云客"));
    EXPECT_EQ(label("标签3")->text(), QString::fromStdString(demo::CategoryName(b.category)));
    EXPECT_EQ(label("标签4")->text(), QStringLiteral("连载中"));
    EXPECT_EQ(label("标签5")->text(), QString::fromStdString(demo::UpdateDate(b)));
    EXPECT_TRUE(control<QPlainTextEdit>("编辑框1")->toPlainText().contains(
        QStringLiteral("本书是本地演示站点生成的示例文字")));
    EXPECT_TRUE(control<QPlainTextEdit>("编辑框1")->isReadOnly());
    // The Tag of 按钮2 carries the directory path that the click later reads.
    EXPECT_EQ(Tag(button("按钮2")), "/Html/Book/1/1234/");
    EXPECT_TRUE(button("按钮3")->isEnabled());

    // The cover arrives after the captions; 标签8 hides once its load has ended.
    ASSERT_TRUE(settle([this] { return !label("标签8")->isVisible(); }));
    EXPECT_TRUE(hasCover());
    EXPECT_FALSE(label("标签7")->isVisible());
}

TEST_F(BookWindow, APlaceholderCoverIsNotFetchedAndTheNoPictureTextStays) {
    show(url("rdzw.localhost", "/Book/1234/Index.aspx"), 0);
    ASSERT_TRUE(settle([this] { return hasCover(); }));

    // Relative to site 1; the earlier book's cover must go.
    show("/bookinfo/4/4321.html", 1);
    EXPECT_EQ(book->record().title, "雪夜归人"_gbk);
    // A noimg.gif cover is not fetched, so 标签8 is already hidden.
    EXPECT_NE(book->record().coverUrl.find("noimg.gif"), std::string::npos);
    EXPECT_FALSE(label("标签8")->isVisible()); // no picture is on its way
    // An always-false condition just pumps events for 300 ms, giving any stray cover load time to
    // land.
    settle([] { return false; }, 300);
    EXPECT_TRUE(label("标签7")->isVisible());
    EXPECT_FALSE(hasCover());
    EXPECT_TRUE(button("按钮3")->isEnabled());
}

TEST_F(BookWindow, ReadDirectoryLoadsTheBookWithTheWindowsSiteAndLeaves) {
    show(url("kanshuzhan.localhost", "/bookinfo/4/4321.html"), 1);
    button("按钮2")->click();
    EXPECT_FALSE(book->isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(main->isVisible());
    // A directory read with site 0's rules would end in "读取出错！".
    EXPECT_EQ(ui().树型框1->topLevelItemCount(), 15);
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);
}

TEST_F(BookWindow, NewestChapterReadsItInTheMainWindow) {
    show(url("rdzw.localhost", "/Book/1234/Index.aspx"), 0);
    const std::string newest = book->record().newestChapterUrl;
    ASSERT_EQ(newest, "/Html/Book/1/1234/12343200.shtml");
    button("按钮3")->click();
    EXPECT_FALSE(book->isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(ui().编辑框1->text(), FromGbk(newest));
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));
    EXPECT_EQ(reader().reading.workingBook.chapterTitle, book->record().newestChapterTitle);
}

TEST_F(BookWindow, AnUnreachableAddressLeavesEmptyFieldsAndTheNoPictureText) {
    // Nothing listens on port 1, so the page read fails and every field stays empty.
    show("http://127.0.0.1:1/Book/1234/Index.aspx", 0);
    for (const char* name : {"标签6", "标签2", "标签3", "标签4", "标签5"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(label(name)->text(), QString());
    }
    EXPECT_EQ(control<QPlainTextEdit>("编辑框1")->toPlainText(), QString());
    EXPECT_FALSE(button("按钮3")->isEnabled());
    EXPECT_TRUE(button("按钮2")->isEnabled());
    // The cover address is the bare site address, which is no picture.
    EXPECT_TRUE(settle([this] { return !label("标签8")->isVisible(); }));
    EXPECT_TRUE(label("标签7")->isVisible());
    EXPECT_FALSE(hasCover());
}

TEST_F(BookWindow, ALaterShowingSupersedesAnEarlierOneStillOnItsWay) {
    // The slow page is not awaited; the second showing starts at once.
    book->ShowBookInformation(url("rdzw.localhost", "/test/delay?ms=700"), 0);
    show(url("rdzw.localhost", "/Book/1234/Index.aspx"), 0);
    EXPECT_EQ(book->record().title, "星河长歌"_gbk);
    // 1500 ms is well past the page's 700 ms delay, so a late result would have overwritten the
    // record by now.
    settle([] { return false; }, 1500); // the slow page has come and gone by now
    EXPECT_EQ(book->record().title, "星河长歌"_gbk);
    EXPECT_EQ(label("标签6")->text(), QStringLiteral("星河长歌"));
    EXPECT_TRUE(button("按钮3")->isEnabled());
}

} // namespace
