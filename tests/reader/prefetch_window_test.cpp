/*
 * Tests reading the next chapter from a page fetched ahead in the background. The PrefetchWindow
 * fixture runs a demo site, points the site rules at its port and opens the main window; tests
 * read a chapter, wait with settlePrefetch until the background fetch is idle, and use the site's
 * per-path request count to tell a held page from a new request. Settings are written before
 * start() so the window opens with them, and read after close() to see what it saved. The last
 * test drives ChapterPrefetch alone to check which key and age let a held page be used.
 */
#include "platform/control_text_ui.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "reader/chapter_prefetch_ui.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// A failed read fills the pane starting with this text, so its absence means the chapter loaded.
const QString kFailurePrefix = QStringLiteral("无法读取内容，请确保已连接到网络");

// Waits (events running) until `done`, at most `limitMs`.
void settle(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    // Events run in 20 ms slices; on timeout the loop just returns and the caller's checks report
    // what is missing.
    while (!done() && clock.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

class PrefetchWindow : public test::MainWindowFixture {
protected:
    // The demo sites as `options` make them, and a main window reading them.
    void start(demo::DemoOptions options = {}) {
        // A site is made per call so options such as a page delay apply; the port actually bound
        // is read back through port().
        site = std::make_unique<demo::DemoSite>(std::move(options));
        ASSERT_TRUE(site->start(0));
        // The rules point at this site's port before the window opens.
        test::PointRulesAtPort(site->port());
        window = &open();
    }

    QString url(const char* host, const char* path) const {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(host))
            .arg(site->port())
            .arg(QLatin1String(path));
    }
    void read(const QString& address, int siteIndex) {
        // The site index is set by hand before the address is typed and 读取 clicked, as a user read
        // would be.
        reader().reading.currentSiteIndex = siteIndex;
        ui().编辑框1->setText(address);
        ui().读取->click();
    }
    int requests(const char* host, const char* path) const {
        // Counts requests the demo site received for this host and path; this is how the tests
        // separate a held page from a fresh fetch.
        return site->requestCount(host, path);
    }
    void settlePrefetch() {
        settle([&] { return !reader().prefetch.busy(); });
    }
    void writeSetting(const char* key, const char* utf8Value) {
        // Keys and values are given in UTF-8 and written in GBK under the 系统设置 section.
        ASSERT_TRUE(IniWrite(SettingsPath(), "系统设置"_gbk, Utf8ToGbk(key), Utf8ToGbk(utf8Value)));
    }
    std::string setting(const char* key) {
        // Converted back to UTF-8; "<missing>" comes back for a key never written.
        return GbkToUtf8(IniRead(SettingsPath(), "系统设置"_gbk, Utf8ToGbk(key), "<missing>"));
    }

    // Everything a read leaves behind that the user or a later command sees.
    std::vector<QString> shown() {
        // Gathers pane text, chapter label, caption, address, button captions, two status parts,
        // picture box visibility, the tags of six controls and the enabled state of six buttons,
        // so two reads can be compared as a whole.
        const test::MainControls& c = ui();
        std::vector<QString> out = {
            c.编辑框2->toPlainText(),
            c.标签3->text(),
            window->windowTitle(),
            c.编辑框1->text(),
            c.下一章->text(),
            c.上一章->text(),
            c.状态条1->partText(1),
            c.状态条1->partText(2),
            QString::number(c.图片显示框->isVisible()),
        };
        for (QWidget* w :
             std::vector<QWidget*>{c.编辑框1, c.读取, c.下一章, c.上一章, c.加书签, c.书页按钮}) {
            out.push_back(FromGbk(Tag(w)));
        }
        for (QWidget* w :
             std::vector<QWidget*>{c.下一章, c.上一章, c.读取, c.加书签, c.书页按钮, c.超级按钮1}) {
            out.push_back(QString::number(w->isEnabled()));
        }
        return out;
    }

    std::unique_ptr<demo::DemoSite> site;
    MainWindow* window = nullptr;
};

TEST_F(PrefetchWindow, TheNextChapterComesFromThePageFetchedAheadAndShowsAsAFetchedOne) {
    // Each case reads a chapter, lets its next one be fetched ahead, then clicks 下一章; in the
    // second case the next chapter is the last, so 下一章 then reads 最后一章, and the third is a picture
    // chapter on site 1.
    struct Case {
        const char* host;
        int site;
        const char* before; // read first; its 下一章 is `next`
        const char* next;
        const char* expectedNextText;
    } cases[] = {
        {"rdzw.localhost", 0, "/Html/Book/2/2445/24450001.shtml",
         "/Html/Book/2/2445/24450002.shtml", "下一章/&→"},
        {"rdzw.localhost", 0, "/Html/Book/2/2445/24450011.shtml",
         "/Html/Book/2/2445/24450012.shtml", "最后一章"},
        {"kanshuzhan.localhost", 1, "/files/article/html/6/6789/67890001.html",
         "/files/article/html/6/6789/67890002.html", "下一章/&→"}, // a picture chapter
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        read(url(c.host, c.before), c.site);
        settlePrefetch();
        // One request for the next page before any click proves the prefetch fetched it.
        ASSERT_EQ(requests(c.host, c.next), 1);
        ui().下一章->click();
        // Still one after the click: the held page was used instead of asking again.
        EXPECT_EQ(requests(c.host, c.next), 1);
        EXPECT_EQ(ui().编辑框1->text(), url(c.host, c.next));
        EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));
        EXPECT_EQ(ui().下一章->text(), QString::fromUtf8(c.expectedNextText));
        const std::vector<QString> fromPrefetch = shown();
        // Waiting for any fetch the click set off keeps it from landing during the direct read
        // below.
        settlePrefetch();

        // The same chapter fetched by the read itself leaves exactly the same behind.
        read(url(c.host, c.next), c.site);
        // A second request shows the held page was used once and then gone, so the direct read
        // fetched for itself.
        EXPECT_EQ(requests(c.host, c.next), 2);
        EXPECT_EQ(shown(), fromPrefetch);
        settlePrefetch();
    }
}

TEST_F(PrefetchWindow, AClickWhileThePageIsOnItsWayWaitsForItInsteadOfAskingAgain) {
    // A 300 ms delay on chapter pages keeps the prefetch busy when 下一章 is clicked.
    demo::DemoOptions slow;
    slow.chapterPageDelay = std::chrono::milliseconds(300);
    start(slow);
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml"), 0);
    ASSERT_TRUE(reader().prefetch.busy());
    ui().下一章->click();
    // One request: the click waited for the fetch already underway rather than sending another.
    EXPECT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450004.shtml"), 1);
    EXPECT_TRUE(ui().编辑框1->text().endsWith(QStringLiteral("/24450004.shtml")));
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));
    EXPECT_FALSE(ui().标签3->text().isEmpty());
}

TEST_F(PrefetchWindow, ReadingAnotherAddressDropsThePageFetchedAhead) {
    start();
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450001.shtml"), 0);
    settlePrefetch();
    ASSERT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 1);
    // The last chapter: nothing is fetched ahead after it that could replace the held page.
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450012.shtml"), 0);
    EXPECT_FALSE(reader().prefetch.busy());
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 0);
    // Two requests: reading chapter 12 dropped the page held for chapter 2, so it is fetched
    // again.
    EXPECT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 2);
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));
}

TEST_F(PrefetchWindow, AFailedFetchAheadIsNotUsed) {
    start();
    // The fetch is replaced by one that returns an empty page without contacting the site, so the
    // single request counted below is the click's own read.
    reader().prefetch.setFetch(
        [](const std::string&, const PageCharset&, const std::atomic<bool>&) { return ""; });
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450001.shtml"), 0);
    settlePrefetch();
    ui().下一章->click();
    EXPECT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 1);
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));
}

TEST_F(PrefetchWindow, FalseInTheSettingsSwitchesItOffAndIsKept) {
    // Written before start() so the window reads 假 when it opens.
    writeSetting("预读下一章", "假");
    start();
    EXPECT_FALSE(reader().reading.prefetchNextChapter);
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450001.shtml"), 0);
    EXPECT_FALSE(reader().prefetch.busy());
    // Long enough for a request fetched ahead to arrive on loopback.
    settle([] { return false; }, 300);
    EXPECT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 0);
    ui().下一章->click();
    EXPECT_EQ(requests("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"), 1);
    EXPECT_FALSE(ui().编辑框2->toPlainText().startsWith(kFailurePrefix));

    // The scripted confirm answers yes, so close() goes ahead and saves the settings.
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(setting("预读下一章"), "假");
}

TEST_F(PrefetchWindow, OnByDefaultAndWrittenAsTrue) {
    start();
    EXPECT_TRUE(reader().reading.prefetchNextChapter);
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(setting("预读下一章"), "真");
}

// The held page is matched and aged on its own, without the window.
TEST(ChapterPrefetch, APageIsUsedOnceForItsOwnKeyWhileFresh) {
    // A key is address, site index and charset; each case changes one part of it, or the age at
    // which the page is taken. A page exactly kPrefetchFreshFor old is stale, one second younger
    // is still used.
    const PrefetchKey key{"http://a.localhost/1/2.html", 0, {"GBK", false, false}};
    struct Case {
        const char* what;
        PrefetchKey asked;
        std::chrono::seconds age;
        bool used;
    } cases[] = {
        {"same key", key, std::chrono::seconds(0), true},
        {"nearly stale", key, kPrefetchFreshFor - std::chrono::seconds(1), true},
        {"stale", key, kPrefetchFreshFor, false},
        {"other address", {"http://a.localhost/1/3.html", 0, key.charset}, {}, false},
        {"other site", {key.address, 1, key.charset}, {}, false},
        {"other charset", {key.address, 0, {"UTF-8", false, false}}, {}, false},
        {"automatic charset", {key.address, 0, {"GBK", true, false}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChapterPrefetch prefetch;
        std::atomic<int> fetches{0};
        prefetch.setFetch(
            [&fetches](const std::string& address, const PageCharset&, const std::atomic<bool>&) {
                ++fetches;
                return "page of " + address;
            });
        // Starting the same key again while its fetch runs must not fetch twice.
        prefetch.start(key);
        prefetch.start(key); // already on its way: not asked twice
        // Blocks until the fetch for this key ends, so a page is held.
        prefetch.waitFor(key);
        ASSERT_TRUE(prefetch.heldSince());
        // The second argument is the moment of the take; heldSince plus the case's age sets how
        // old the page is then.
        const auto page = prefetch.take(c.asked, *prefetch.heldSince() + c.age);
        EXPECT_EQ(page.has_value(), c.used);
        if (page) {
            EXPECT_EQ(*page, "page of " + key.address);
        }
        EXPECT_FALSE(prefetch.heldSince()); // taken or dropped, never twice
        EXPECT_FALSE(prefetch.take(key).has_value());
        // The counting fetch ran once, despite two starts and the takes.
        EXPECT_EQ(fetches, 1);
    }
}

} // namespace
