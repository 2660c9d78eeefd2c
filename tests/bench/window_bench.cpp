// Speed of window operations, on Qt's offscreen platform.
#include "app/main_window.h"
#include "reader/chapter_ui.h"
#include "reader/directory_ui.h"
#include "shelf/bookmark_refresh.h"
#include "shelf/bookshelf_store.h"
#include "shelf/bookshelf_window.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

using namespace lanxi::literals;

namespace {

// A site-1 directory page of `count` chapters, as the default rules expect it.
std::string directoryPage(int count) {
    // The page opens with one list item and closes with a centred empty script element, with the
    // chapter items between them; the byte sequences are GBK, matching the charset the server
    // declares below.
    std::string page = "<html><body><ul><li>+\xB5\xBD\xD1\xC5\xBB\xA2\xCA\xD5\xB2\xD8</a></li>";
    for (int i = 1; i <= count; ++i) {
        // Chapter i links to 100000 + i, so for count 3 the hrefs are 100001.html, 100002.html and
        // 100003.html; each item ends in CRLF.
        page += "<li><a href=\"" + std::to_string(100000 + i) + ".html\">\xB5\xDA" +
                std::to_string(i) + "\xD5\xC2</a></li>\r\n";
    }
    page += "<center><script language=\"javascript\" type=\"text/javascript\" ></script>";
    return page;
}

// Times how long LoadChapterDirectory takes to fetch a 5000-chapter page from a local httplib
// server and fill the main window's directory tree.
void BM_DirectoryFill_5000(benchmark::State& state) {
    lanxi::test::TempHome home;
    httplib::Server server;
    const std::string page = directoryPage(5000);
    // The handler holds page by reference; it is called only while the server listens, and the
    // server is stopped and its thread joined before page goes out of scope.
    server.Get("/book/", [&page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=gbk");
    });
    // Binding to any port lets the system pick a free one, which is read back to build the address
    // below.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks, so it runs on its own thread; the loop below spins until the
    // server reports running, so the first timed load does not reach a server that is not yet
    // accepting.
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::yield();
    }

    MainWindow window;
    window.show();
    lanxi::ReaderContext& reader = window.reader();
    // The page is laid out for site 1, so the reader is switched to that site before anything is
    // loaded.
    reader.reading.currentSiteIndex = 1;
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/book/";
    for (auto _ : state) {
        lanxi::LoadChapterDirectory(reader, address);
        // A count other than 5000 marks the run as failed and stops iterating, so a broken load is
        // not reported as a fast one.
        if (reader.controls.directoryTree->topLevelItemCount() != 5000) {
            state.SkipWithError("the directory did not fill");
            break;
        }
    }
    // stop ends listen_after_bind on the serving thread; without it join would wait forever.
    server.stop();
    serving.join();
}
// Real time is used because part of the work runs on the server thread and in network waits, which
// this thread's CPU time would miss.
BENCHMARK(BM_DirectoryFill_5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The refresh of 40 site-0 books from the bookshelf window, each book page answered after
// 300 ms, from the click to the windows' restore (which comes 500 ms after the completion
// text); and the longest time the window thread went without processing events meanwhile.
void BM_ShelfRefreshInTheWindow_40Books(benchmark::State& state) {
    lanxi::test::TempHome home;
    lanxi::demo::DemoOptions options;
    // The 300 ms hold on each book page gives the refresh real waits, during which the window
    // thread is expected to keep processing events.
    options.bookPageDelay = std::chrono::milliseconds(300);
    lanxi::demo::DemoSite site(options);
    if (!site.start(0)) {
        state.SkipWithError("the demo sites did not start");
        return;
    }
    // The rules are pointed at the demo site's port before MainWindow is constructed.
    lanxi::test::PointRulesAtPort(site.port());
    MainWindow window;
    window.show();
    (void)lanxi::ExecuteSql(lanxi::DeleteBookmarkSql("星河长歌"_gbk));
    // Fills the shelf up to kBookshelfCapacity with site-0 bookmarks numbered from 1100; each
    // number has to be in the catalogue, because FindBook's result is dereferenced.
    for (int id = 1100; id < 1100 + lanxi::kBookshelfCapacity; ++id) {
        lanxi::NewBookmark b;
        b.bookNumber = std::to_string(id);
        b.title = lanxi::Utf8ToGbk(lanxi::demo::FindBook(lanxi::demo::kRdzw, b.bookNumber)->title);
        b.site = "0";
        (void)lanxi::ExecuteSql(lanxi::InsertBookmarkSql(b));
    }
    // Buttons are looked up by object name, so renaming them in the window code breaks these
    // lookups.
    window.findChild<QPushButton*>(QStringLiteral("书架"))->click();
    lanxi::BookshelfWindow* shelf = window.bookshelfWindow();
    auto* load = shelf->findChild<QPushButton*>(QStringLiteral("藏书架"));
    load->click(); // the first click loads the list

    // longestGap is kept across iterations, so the counter reports the worst gap over both runs.
    qint64 longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer sinceLastTurn;
        // A 1 ms repeating timer fires only when the event loop runs; each timeout records the
        // time since the previous one, so timeouts at 0, 1 and 41 ms leave a gap of 40 ms during
        // which the window thread was busy.
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceLastTurn.restart()); });
        beat.start(1);
        sinceLastTurn.start();
        load->click();
        // Events are pumped for up to 5 ms at a time until the refresh ends; this loop is also
        // what lets the beat timer fire.
        while (shelf->Refreshing()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        beat.stop();
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}
// Two fixed iterations keep the run short, since each one waits on the held book pages and the 500
// ms restore.
BENCHMARK(BM_ShelfRefreshInTheWindow_40Books)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// From a 下一章 click to the next chapter's text in the pane, the site answering every chapter
// after 300 ms; the click comes once the page fetched ahead has arrived (argument 1) or with
// fetching ahead off (argument 0). Each iteration is one click; the counters give the
// spread over the clicks.
void BM_NextChapterClick_300msSite(benchmark::State& state) {
    // Argument 1 turns fetching ahead on and 0 turns it off, as listed in the Arg calls below.
    const bool prefetch = state.range(0) != 0;
    lanxi::test::TempHome home;
    lanxi::demo::DemoOptions options;
    options.chapterPageDelay = std::chrono::milliseconds(300);
    lanxi::demo::DemoSite site(options);
    if (!site.start(0)) {
        state.SkipWithError("the demo sites did not start");
        return;
    }
    lanxi::test::PointRulesAtPort(site.port());
    MainWindow window;
    window.show();
    lanxi::ReaderContext& reader = window.reader();
    reader.reading.currentSiteIndex = 0;
    reader.reading.prefetchNextChapter = prefetch;
    // Chapter 24450001 opens the book, so its next chapter is 24450002, the address the check
    // after the click expects.
    const std::string first =
        "http://rdzw.localhost:" + std::to_string(site.port()) + "/Html/Book/2/2445/24450001.shtml";
    std::vector<double> ms;
    for (auto _ : state) {
        // The first chapter is reopened each iteration, so every click goes from chapter 1 to
        // chapter 2.
        std::string address = first;
        lanxi::ReadChapter(reader, address);
        // With fetching ahead on, this waits until the page fetched ahead has arrived, so the
        // click measures showing a page already in hand.
        while (reader.prefetch.busy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const QString before = reader.controls.readingPane->toPlainText();
        QElapsedTimer clock;
        clock.start();
        // The time is read as soon as click returns, so it counts only the work done inside the
        // click; the checks after it confirm the next chapter is already on screen by then.
        reader.controls.nextButton->click();
        // Nanoseconds become milliseconds here and seconds for SetIterationTime: 312,000,000 ns
        // gives 312 ms and an iteration time of 0.312 s.
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        if (reader.controls.readingPane->toPlainText() == before ||
            !reader.controls.addressBox->text().endsWith(QStringLiteral("24450002.shtml"))) {
            state.SkipWithError("the next chapter was not shown");
            break;
        }
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        state.counters["min_ms"] = ms.front();
        // With the nine iterations set below, ms.size() / 2 is 4, the fifth of nine sorted times.
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
}
// Manual time counts only the click, not the reopening and waiting before it.
BENCHMARK(BM_NextChapterClick_300msSite)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

// A 100 MB GBK novel opened through the main window, until its first page is in the reading
// pane and painted.
void BM_OpenLocalText_100MB_Window(benchmark::State& state) {
    lanxi::test::TempHome home;
    const std::string paragraph =
        "　　他抬起头，望着远处的群山，说道：“明天再走吧。”Chapter 12 ~ 夜色渐深。\r\n"_gbk;
    std::string text;
    // One paragraph of slack covers the overshoot of the loop below, which stops on the first
    // append that reaches 100 MiB, 104,857,600 bytes.
    text.reserve(100u * 1024 * 1024 + paragraph.size());
    while (text.size() < 100u * 1024 * 1024) {
        text += paragraph;
    }
    const std::filesystem::path path = home.root() / "novel.txt";
    lanxi::test::WriteBytes(path, text);
    // The text is emptied once it is written; from here on only the file is read.
    text = std::string();

    MainWindow window;
    window.show();
    // Events left pending from showing the window run before the timed loop starts.
    QApplication::processEvents();
    auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
    for (auto _ : state) {
        window.OpenGiven(QString::fromStdString(path.string()));
        // Events are processed inside the timed region, so painting the first page is counted.
        QApplication::processEvents();
        if (!pane->toPlainText().startsWith(QStringLiteral("　　他抬起头"))) {
            state.SkipWithError("the first page was not shown");
            break;
        }
        // Clearing the pane is untimed; it keeps the next iteration's startsWith check from
        // passing on the previous iteration's text.
        state.PauseTiming();
        pane->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLocalText_100MB_Window)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Qt reads QT_QPA_PLATFORM when QApplication is constructed, so it is set first; the offscreen
    // platform lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
