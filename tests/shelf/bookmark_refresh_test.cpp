/*
 * Tests BookmarkRefresh, which refreshes bookshelf rows from their book pages in the background
 * and reports through RefreshHooks. Calls records every hook call as one text under a mutex and
 * lets the test thread wait on a condition variable until the events match a predicate. Each test
 * starts a demo site, points the rules at it, opens the shelf and deletes the example book. It
 * then inserts rows with stale data and starts a refresh over the addresses that RefreshAddress
 * gives for them. The checks cover each pass's label texts, one log per address, which fields
 * change, site 1 books handled in a second pass, failures, the 40-row limit, stopping early, and a
 * refresh that outlives its object.
 */
#include "platform/ini_file.h"
#include "rules/site_rules.h"
#include "shelf/bookmark_refresh.h"
#include "shelf/bookshelf_store.h"
#include "shelf/shelf_list.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace lanxi;
using namespace lanxi::literals;
using namespace std::chrono_literals;

namespace {

// Every hook call in the order it came, as "label:", "log:", "full", "reload", "finished:N".
class Calls {
public:
    // Each hook appends one event, and GBK texts are converted to UTF-8 so the expectations can be
    // UTF-8 literals. The hooks capture this, so the Calls object must stay alive until the
    // refresh makes its last call.
    RefreshHooks hooks() {
        RefreshHooks h;
        h.label = [this](const std::string& text) { add("label:" + GbkToUtf8(text)); };
        h.log = [this](const std::string& text) { add("log:" + GbkToUtf8(text)); };
        h.shelfFull = [this] { add("full"); };
        h.reloadList = [this] { add("reload"); };
        h.finished = [this](bool completed) {
            add("finished:" + std::to_string(completed ? 1 : 0));
        };
        return h;
    }
    // Waits (bounded) until `done` holds for the calls so far.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                 std::chrono::milliseconds limit = 60s) {
        // wait_for re-runs the predicate under the lock after each notify, so it sees a complete
        // list. It returns false if the limit passes without done holding.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done(events_); });
    }
    bool waitFinished() {
        // Any event that starts with "finished:" ends the wait, whichever value it carries.
        return waitFor([](const std::vector<std::string>& e) { return count(e, "finished:") > 0; });
    }
    std::vector<std::string> events() {
        // Returns a copy taken under the lock, so the caller can read it while workers keep adding
        // events.
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The calls of one kind, without their prefix.
    std::vector<std::string> of(const std::string& kind) {
        // The kind must match up to the colon, so "label:x" gives "x" for the kind label.
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            if (e.rfind(kind + ":", 0) == 0) {
                out.push_back(e.substr(kind.size() + 1));
            }
        }
        return out;
    }
    static size_t count(const std::vector<std::string>& events, const std::string& prefix) {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                 [&](auto& e) { return e.rfind(prefix, 0) == 0; }));
    }

private:
    // The lock is released before notify_all, so woken waiters are not blocked at once on a mutex
    // still held here.
    void add(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Expected label when worker n starts in pass one. secondStarting gives the same for pass two,
// updating carries a count that the tests show falling to 0 as workers finish, and kDone closes a
// completed run.
std::string starting(int n) {
    return "正在启动线程," + std::to_string(n) + "请稍后......";
}
std::string secondStarting(int n) {
    return "二次处理正在启动线程," + std::to_string(n) + "请稍后......";
}
std::string updating(int n) {
    return "正在更新数据,请稍后......线程数[ " + std::to_string(n) + " ]个。";
}
const std::string kDone = "数据更新完成,谢谢使用......";

constexpr RefreshTiming kQuick{10ms, 0ms};

class Refreshing : public ::testing::Test {
protected:
    // The demo site is built with the given delay on its book pages. RefreshingSlowPages passes
    // 300ms, and every other test passes none.
    explicit Refreshing(std::chrono::milliseconds bookPageDelay = 0ms)
        : server(demo::DemoOptions{"2.41", bookPageDelay}) {}

    // Deleting the example book leaves only the rows each test inserts, so shelfAddresses returns
    // exactly those rows.
    void SetUp() override {
        ASSERT_TRUE(server.start(0));
        test::PointRulesAtPort(server.port());
        ASSERT_TRUE(OpenBookshelf());
        ASSERT_TRUE(ExecuteSql(DeleteBookmarkSql("星河长歌"_gbk))); // the example book
    }
    void TearDown() override { CloseBookshelf(); }

    // Looks up a demo catalogue book by site and id and records a failure if it is absent.
    static const demo::Book& book(int site, const std::string& id) {
        const demo::Book* b = demo::FindBook(site, id);
        EXPECT_NE(b, nullptr) << id;
        return *b;
    }
    // Site 0 uses /Html/Book/ and .shtml, while site 1 uses /files/article/html/ and .html. Both
    // use the id's prefix folder, the id and the file number of the book's last chapter.
    static std::string newestPath(int site, const demo::Book& b) {
        const std::string folder = site == 0 ? "/Html/Book/" : "/files/article/html/";
        return folder + demo::IdPrefix(b.id) + "/" + b.id + "/" +
               std::to_string(demo::ChapterFileNumber(b, b.chapterCount)) +
               (site == 0 ? ".shtml" : ".html");
    }
    // A row whose book data is stale and whose bookmark is at chapter 1.
    void addStaleRow(int site, const std::string& id, const std::string& zd) {
        // n.site fills the zd column, and an empty string is allowed there.
        const demo::Book& b = book(site, id);
        NewBookmark n;
        n.bookNumber = id;
        n.title = Utf8ToGbk(b.title);
        n.newestChapterTitle = "旧的最新章"_gbk;
        n.newestChapterUrl = "/old/" + id + "/0001.html";
        n.chapterTitle = "第一章"_gbk;
        n.chapterUrl = "/marked/" + id + "/0001.html";
        n.site = zd;
        ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(n))) << id;
    }
    // The UTF-8 title is converted to GBK and compared with the stored name.
    static BookmarkRecord row(const std::string& utf8Title) {
        for (const BookmarkRecord& r : ReadBookmarks()) {
            if (r.name == Utf8ToGbk(utf8Title)) {
                return r;
            }
        }
        ADD_FAILURE() << "no row " << utf8Title;
        return {};
    }
    // The WorkList as the shelf window and the tool build it.
    static std::vector<std::string> shelfAddresses() {
        // Returns one address per row, built from the book number and zd, in the order
        // ReadBookmarks returns the rows.
        std::vector<std::string> out;
        for (const BookmarkRecord& r : ReadBookmarks()) {
            out.push_back(RefreshAddress(std::to_string(r.shuhao), r.zd));
        }
        return out;
    }
    // Builds the expected log texts, sorted, because workers may finish in any order.
    static std::vector<std::string> logsFor(const std::string& prefix,
                                            const std::vector<std::string>& addresses) {
        std::vector<std::string> out;
        for (const std::string& a : addresses) {
            out.push_back(prefix + GbkToUtf8(a));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    test::TempHome home;
    demo::DemoSite server;
};

// Book pages that take long enough for every start to come before the first finish, so the
// texts come in one order.
class RefreshingSlowPages : public Refreshing {
protected:
    RefreshingSlowPages() : Refreshing(300ms) {}
};

TEST_F(Refreshing, TheAddressOfARowIsItsSitesBookPage) {
    const std::string port = std::to_string(server.port());
    struct Case {
        const char* name;
        const char* number;
        const char* site;
        std::string address;
    } cases[] = {
        {"site 0", "2445", "0", "http://rdzw.localhost:" + port + "//Book/2445/Index.aspx"},
        {"no site counts as 0", "789", "",
         "http://rdzw.localhost:" + port + "//Book/789/Index.aspx"},
        {"site 1", "4321", "1", "http://kanshuzhan.localhost:" + port + "/bookinfo/4/4321.html"},
        {"site 1, short number", "96", "1",
         "http://kanshuzhan.localhost:" + port + "/bookinfo/0/96.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty zd builds site 0's address, and every address carries the demo site's live
        // port.
        EXPECT_EQ(RefreshAddress(c.number, c.site), c.address);
    }
}

TEST_F(RefreshingSlowPages, ASiteZeroShelfRunsOnePassAndUpdatesTheBookDataOnly) {
    // The second row's zd is empty, which the refresh must treat as site 0 while leaving the
    // stored value as it is.
    addStaleRow(0, "2445", "0");
    addStaleRow(0, "5678", "");
    // A row already bookmarked at the newest chapter.
    const demo::Book& small = book(0, "789");
    NewBookmark n;
    n.bookNumber = "789";
    n.title = Utf8ToGbk(small.title);
    n.newestChapterUrl = newestPath(0, small);
    n.chapterTitle = Utf8ToGbk(demo::ChapterTitle(small, small.chapterCount));
    n.chapterUrl = newestPath(0, small);
    n.site = "0";
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(n)));
    // before keeps the bookmark fields so the test can show later that they were untouched.
    const BookmarkRecord before = row("竹林听雨");

    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    const std::vector<std::string> addresses = shelfAddresses();
    // Start returns at once, and the refresh keeps running until the finished hook is called.
    ASSERT_TRUE(refresh.Start(addresses, calls->hooks(), kQuick));
    EXPECT_TRUE(refresh.Running());
    EXPECT_FALSE(refresh.Start(addresses, calls->hooks(), kQuick)); // one refresh at a time
    ASSERT_TRUE(calls->waitFinished());

    // With slow pages, all three starts come first, the updating count then falls 2, 1, 0, and
    // kDone follows.
    EXPECT_EQ(calls->of("label"),
              (std::vector<std::string>{starting(1), starting(2), starting(3), updating(2),
                                        updating(1), updating(0), kDone}));
    EXPECT_EQ(sorted(calls->of("log")), logsFor("书签：", addresses));
    const std::vector<std::string> events = calls->events();
    ASSERT_GE(events.size(), 2u);
    // reload comes exactly once, immediately before finished:1.
    EXPECT_EQ(events[events.size() - 2], "reload");
    EXPECT_EQ(events.back(), "finished:1");
    EXPECT_EQ(Calls::count(events, "reload"), 1u);
    EXPECT_FALSE(refresh.Running());

    const demo::Book& stale = book(0, "2445");
    const BookmarkRecord after = row("竹林听雨");
    EXPECT_EQ(after.lx_zxurl, newestPath(0, stale));
    EXPECT_EQ(after.lx_zx, Utf8ToGbk(demo::ChapterTitle(stale, stale.chapterCount)));
    EXPECT_EQ(after.zuozhe, Utf8ToGbk(stale.author));
    EXPECT_NE(after.lx_sy.find("/Book/2445/Index.aspx"), std::string::npos) << after.lx_sy;
    // The bookmark fields lx_sq, lx_squrl and zd keep their stored values, and only the book data
    // is rewritten.
    EXPECT_EQ(after.lx_sq, before.lx_sq);
    EXPECT_EQ(after.lx_squrl, before.lx_squrl);
    EXPECT_EQ(after.zd, before.zd);
    // The row bookmarked at chapter 1 now reads 有更新了, and 789, bookmarked at its newest chapter,
    // reads 等待更新.
    EXPECT_EQ(GbkToUtf8(BookmarkStatus(after)), "有更新了");
    EXPECT_EQ(row("画中山水").lx_zxurl, newestPath(0, book(0, "5678")));
    EXPECT_EQ(row("画中山水").zd, ""); // the site stays as stored
    EXPECT_EQ(GbkToUtf8(BookmarkStatus(row("小镇来信"))), "等待更新");
}

TEST_F(RefreshingSlowPages, SiteOneBooksAreRefreshedInASecondPassWithSiteOnesRules) {
    addStaleRow(0, "2445", "0");
    addStaleRow(1, "4321", "1");
    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    const std::vector<std::string> addresses = shelfAddresses();
    ASSERT_TRUE(refresh.Start(addresses, calls->hooks(), kQuick));
    ASSERT_TRUE(calls->waitFinished());

    // The second worker of pass 1 only sets its address aside: no text of its own.
    EXPECT_EQ(calls->of("label"),
              (std::vector<std::string>{starting(1), starting(2), updating(0), secondStarting(1),
                                        updating(0), kDone}));
    // The logs are compared unsorted: the site 0 address is logged in pass one and the site 1
    // address in pass two.
    EXPECT_EQ(calls->of("log"), (std::vector<std::string>{"书签：" + GbkToUtf8(addresses[0]),
                                                          "书签：" + GbkToUtf8(addresses[1])}));
    const std::vector<std::string> events = calls->events();
    EXPECT_EQ(events[events.size() - 2], "reload");
    EXPECT_EQ(events.back(), "finished:1");

    const BookmarkRecord second = row("雪夜归人");
    EXPECT_EQ(second.lx_zxurl, newestPath(1, book(1, "4321")));
    // The site 1 book page and directory are stored in site 1's own forms, and lx_squrl and zd
    // stay as inserted.
    EXPECT_EQ(second.lx_sy, "http://kanshuzhan.localhost:" + std::to_string(server.port()) +
                                "/bookinfo/4/4321.html");
    EXPECT_EQ(second.lx_ml, "/files/article/html/4/4321/");
    EXPECT_EQ(second.lx_squrl, "/marked/4321/0001.html");
    EXPECT_EQ(second.zd, "1");
}

TEST_F(RefreshingSlowPages, AShelfOfSiteOneBooksOnlySetsThemAsideInThePassOne) {
    addStaleRow(1, "4321", "1");
    addStaleRow(1, "6789", "1");
    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    const std::vector<std::string> addresses = shelfAddresses();
    ASSERT_TRUE(refresh.Start(addresses, calls->hooks(), kQuick));
    ASSERT_TRUE(calls->waitFinished());

    const std::vector<std::string> events = calls->events();
    // Every event before the first second-pass label must be a pass-one start text.
    const auto secondPass = std::find(events.begin(), events.end(), "label:" + secondStarting(1));
    ASSERT_NE(secondPass, events.end());
    for (auto e = events.begin(); e != secondPass; ++e) {
        SCOPED_TRACE(*e);
        EXPECT_EQ(e->rfind("label:正在启动线程,", 0), 0u); // nothing fetched or logged
    }
    std::vector<std::string> rest;
    std::vector<std::string> logs;
    // Logs are split from the other events because their order is free, while labels, reload and
    // finished come in a fixed sequence.
    for (auto e = secondPass; e != events.end(); ++e) {
        (e->rfind("log:", 0) == 0 ? logs : rest).push_back(*e);
    }
    EXPECT_EQ(rest,
              (std::vector<std::string>{"label:" + secondStarting(1), "label:" + secondStarting(2),
                                        "label:" + updating(1), "label:" + updating(0),
                                        "label:" + kDone, "reload", "finished:1"}));
    EXPECT_EQ(sorted(logs), logsFor("log:书签：", addresses));
    EXPECT_EQ(row("云间画卷").lx_zxurl, newestPath(1, book(1, "6789")));
}

TEST_F(Refreshing, ABookWhosePageFailsKeepsItsRowAndIsLoggedAsAnError) {
    addStaleRow(0, "2445", "0");
    // A row the site does not know: its page is the site's 404 page, which gives no book.
    NewBookmark unknown;
    unknown.bookNumber = "9999";
    unknown.title = "无此书"_gbk;
    unknown.newestChapterUrl = "/old/9999/0001.html";
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(unknown)));
    // A DemoSite that has been started and destroyed leaves a port that no server is expected to
    // answer on.
    int closedPort = 0;
    {
        demo::DemoSite gone;
        ASSERT_TRUE(gone.start(0));
        closedPort = gone.port();
    }
    // There are three addresses: a good page, a book the site does not know, and an unreachable
    // port. The two failures are logged with 书签错误 and their rows are kept.
    const std::string good = RefreshAddress("2445", "0");
    const std::string missing = RefreshAddress("9999", "0");
    const std::string unreachable =
        "http://rdzw.localhost:" + std::to_string(closedPort) + "/Book/2445/Index.aspx";
    const BookmarkRecord unknownBefore = row("无此书");

    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    ASSERT_TRUE(refresh.Start({good, missing, unreachable}, calls->hooks(), kQuick));
    ASSERT_TRUE(calls->waitFinished());

    EXPECT_EQ(sorted(calls->of("log")),
              sorted({"书签：" + GbkToUtf8(good), "书签错误：" + GbkToUtf8(missing),
                      "书签错误：" + GbkToUtf8(unreachable)}));
    // Failed pages still end the run as completed.
    EXPECT_EQ(calls->of("finished"), std::vector<std::string>{"1"});
    EXPECT_EQ(calls->of("label").back(), kDone);
    const BookmarkRecord unknownAfter = row("无此书");
    EXPECT_EQ(unknownAfter.lx_zxurl, unknownBefore.lx_zxurl);
    EXPECT_EQ(unknownAfter.shuhao, 9999);
    EXPECT_EQ(row("竹林听雨").lx_zxurl, newestPath(0, book(0, "2445")));
}

TEST_F(Refreshing, APageThatNeverCameWritesNothingEvenWithFixedValueRules) {
    addStaleRow(0, "2445", "0");
    // Keys without "|" are the fields' own texts: an empty page would still give a book.
    ASSERT_TRUE(
        IniWriteAll(RulePath(0), {{"书页采集"_gbk, "书名"_gbk, "竹林听雨"_gbk},
                                  {"书页采集"_gbk, "最新url"_gbk, "/fixed/2/2445/1.shtml"}}));
    int closedPort = 0;
    {
        demo::DemoSite gone;
        ASSERT_TRUE(gone.start(0));
        closedPort = gone.port();
    }
    const std::string unreachable =
        "http://rdzw.localhost:" + std::to_string(closedPort) + "/Book/2445/Index.aspx";
    // The refresh is expected to write nothing when the page never arrives, even though the rules
    // would give a title and a newest address from an empty page.
    const BookmarkRecord before = row("竹林听雨");
    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    ASSERT_TRUE(refresh.Start({unreachable}, calls->hooks(), kQuick));
    ASSERT_TRUE(calls->waitFinished());
    EXPECT_EQ(calls->of("log"), std::vector<std::string>{"书签错误：" + GbkToUtf8(unreachable)});
    EXPECT_EQ(row("竹林听雨").lx_zxurl, before.lx_zxurl);
}

TEST_F(Refreshing, NoAddressesOrAClosedStoreStillEndNormally) {
    addStaleRow(0, "2445", "0");
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        bool closeStore;
        std::vector<std::string> logs;
    } cases[] = {
        {"no addresses: one empty book page",
         {},
         false,
         {"书签错误：" + GbkToUtf8(RefreshAddress("", "0"))}},
        {"a closed store takes no statement",
         {RefreshAddress("2445", "0"), RefreshAddress("4321", "1")},
         true,
         {"书签错误：" + GbkToUtf8(RefreshAddress("2445", "0")),
          "书签错误：" + GbkToUtf8(RefreshAddress("4321", "1"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closeStore) {
            CloseBookshelf();
        }
        auto calls = std::make_shared<Calls>();
        BookmarkRefresh refresh;
        // Start still returns true with no addresses and with the store closed. The first case
        // still fetches one page, for an empty book number.
        ASSERT_TRUE(refresh.Start(c.addresses, calls->hooks(), kQuick));
        ASSERT_TRUE(calls->waitFinished());
        EXPECT_EQ(calls->of("log"), c.logs);
        EXPECT_EQ(calls->of("label").back(), kDone);
        EXPECT_EQ(calls->events().back(), "finished:1");
    }
}

TEST_F(Refreshing, EachPassEndsExactlyOnceWithoutSpacingAndAFullShelf) {
    // 36 site-0 books and 4 site-1 books (the fillers share their titles across the sites).
    for (int id = 1100; id < 1136; ++id) {
        addStaleRow(0, std::to_string(id), "0");
    }
    for (const char* id : {"3456", "4321", "6789", "96"}) {
        addStaleRow(1, id, "1");
    }
    // 36 plus 4 rows gives exactly kBookshelfCapacity.
    ASSERT_EQ(CountBookmarks(), kBookshelfCapacity);
    const std::vector<std::string> addresses = shelfAddresses();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto calls = std::make_shared<Calls>();
        BookmarkRefresh refresh;
        // Both timing values are 0ms here. Five rounds repeat the run to show that each ending
        // happens only once.
        ASSERT_TRUE(refresh.Start(addresses, calls->hooks(), {0ms, 0ms}));
        ASSERT_TRUE(calls->waitFinished());
        std::this_thread::sleep_for(50ms); // room for a second end, were there one
        const std::vector<std::string> events = calls->events();
        EXPECT_EQ(Calls::count(events, "finished:"), 1u);
        EXPECT_EQ(Calls::count(events, "reload"), 1u);
        EXPECT_EQ(Calls::count(events, "label:" + kDone), 1u);
        // Every start has its text, in its own pass.
        EXPECT_EQ(Calls::count(events, "label:正在启动线程,"), 40u);
        EXPECT_EQ(Calls::count(events, "label:二次处理正在启动线程,"), 4u);
        EXPECT_EQ(Calls::count(events, "full"), 0u); // 40 is not too many
        EXPECT_EQ(events.back(), "finished:1");
        EXPECT_EQ(sorted(calls->of("log")), logsFor("书签：", addresses));
    }
}

TEST_F(Refreshing, MoreThanFortyRowsAreReportedByEveryWorker) {
    for (int id = 1100; id < 1141; ++id) {
        // 41 inserted rows put the shelf one over the limit.
        addStaleRow(0, std::to_string(id), "0");
    }
    ASSERT_EQ(CountBookmarks(), kBookshelfCapacity + 1); // a shelf edited by hand
    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    ASSERT_TRUE(refresh.Start({RefreshAddress("1100", "0"), RefreshAddress("1101", "0")},
                              calls->hooks(), kQuick));
    ASSERT_TRUE(calls->waitFinished());
    // Each of the two workers reports shelfFull once.
    EXPECT_EQ(Calls::count(calls->events(), "full"), 2u);
    EXPECT_EQ(Calls::count(calls->events(), "log:书签："), 2u); // the rows are still refreshed
}

TEST_F(RefreshingSlowPages, AStopWhileStartingLetsTheRunningWorkersFinishAndSkipsPassTwo) {
    for (int id = 1100; id < 1110; ++id) {
        addStaleRow(0, std::to_string(id), "0");
    }
    addStaleRow(1, "4321", "1");
    const BookmarkRecord siteOneBefore = row("雪夜归人");
    auto calls = std::make_shared<Calls>();
    BookmarkRefresh refresh;
    // The first timing value is 200ms, and the stop is requested once the second start text has
    // appeared.
    ASSERT_TRUE(refresh.Start(shelfAddresses(), calls->hooks(), {200ms, 0ms}));
    ASSERT_TRUE(calls->waitFor([](const std::vector<std::string>& e) {
        return std::find(e.begin(), e.end(), "label:" + starting(2)) != e.end();
    }));
    refresh.RequestStop();
    ASSERT_TRUE(calls->waitFinished());

    const std::vector<std::string> events = calls->events();
    // The stop is announced by 等待线程停止......, and no start text follows it.
    const auto stop = std::find(events.begin(), events.end(), "label:等待线程停止......");
    ASSERT_NE(stop, events.end());
    const size_t started = Calls::count(events, "label:正在启动线程,");
    EXPECT_GE(started, 2u);
    // Between 2 and 9 of the ten site 0 workers started before the stop.
    EXPECT_LT(started, 10u);
    EXPECT_EQ(Calls::count(std::vector<std::string>(stop, events.end()), "label:正在启动线程,"),
              0u);
    EXPECT_EQ(Calls::count(events, "log:书签："), started); // every started worker finished
    EXPECT_EQ(Calls::count(events, "label:二次处理"), 0u);
    EXPECT_EQ(Calls::count(events, "label:" + kDone), 0u);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "reload");
    // A stopped run still reloads the list, and finished then reports false.
    EXPECT_EQ(events.back(), "finished:0");
    EXPECT_EQ(Calls::count(events, "finished:"), 1u);
    EXPECT_FALSE(refresh.Running());
    // The site 1 row, which was left for pass two, keeps its stale newest address.
    EXPECT_EQ(row("雪夜归人").lx_zxurl, siteOneBefore.lx_zxurl);
}

TEST_F(RefreshingSlowPages, TheRefreshOutlivesItsObject) {
    for (int id = 1100; id < 1105; ++id) {
        addStaleRow(0, std::to_string(id), "0");
    }
    auto calls = std::make_shared<Calls>();
    {
        BookmarkRefresh refresh;
        ASSERT_TRUE(refresh.Start(shelfAddresses(), calls->hooks(), kQuick));
        // The refresh object is destroyed once the first event arrives. The run must still finish
        // all five rows and report completion.
        ASSERT_TRUE(calls->waitFor([](const std::vector<std::string>& e) { return !e.empty(); }));
    }
    ASSERT_TRUE(calls->waitFinished());
    EXPECT_EQ(Calls::count(calls->events(), "log:书签："), 5u);
    EXPECT_EQ(calls->events().back(), "finished:1");
    EXPECT_EQ(row("青锋传").lx_zxurl, newestPath(0, book(0, "1100")));
}

} // namespace
