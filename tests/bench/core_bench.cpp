// Speed of the text operations on page sizes the reader meets.
#include "discover/book_page.h"
#include "discover/category_page.h"
#include "discover/search_page.h"
#include "net/http_client.h"
#include "reader/chapter_page.h"
#include "reader/local_text.h"
#include "rules/extraction.h"
#include "rules/regex.h"
#include "rules/site_rules.h"
#include "shelf/bookmark_refresh.h"
#include "shelf/bookshelf_store.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "tests/text/gbk_text_reference.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_site.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// A chapter page of about `bytes` bytes with the markup the default list cleans.
std::string chapterPage(size_t bytes) {
    // The paragraph carries entities, line breaks and a span for the default filter list to clean.
    // It is appended whole, so the page overshoots `bytes` by less than one paragraph plus the
    // closing tags.
    const std::string paragraph =
        "&nbsp;&nbsp;&nbsp;&nbsp;他抬起头，望着远处的群山，&ldquo;明天再走吧。&rdquo;<br /><br />"_gbk +
        "<p>夜色渐深&hellip;&hellip;<span class=\"wartermark\"></span></p>"_gbk;
    std::string page = "<html><head><title>书名最新章节， 第一章- RD中文网</title></head><body>"
                       "<div id=\"BookText\">"_gbk;
    while (page.size() < bytes) {
        page += paragraph;
    }
    page += "</div><script src=\"/js/gg2.js\"></script></body></html>";
    return page;
}

void BM_ApplyHtmlFilter_100KB(benchmark::State& state) {
    test::TempHome home;
    // The list is read once from the fresh home, outside the loop, so only the filtering is timed.
    const std::string list = ReadRule("普通信息"_gbk, "HTML", "", 0);
    const std::string page = chapterPage(100 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApplyHtmlFilterList(page, list));
    }
    // Bytes processed is iterations times page size, so the report gives throughput that compares
    // across page sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ApplyHtmlFilter_100KB)->Unit(benchmark::kMicrosecond);

// The plain implementations the fast ones replaced, for the ratio in the same run.
void BM_ApplyHtmlFilter_100KB_Plain(benchmark::State& state) {
    test::TempHome home;
    const std::string list = ReadRule("普通信息"_gbk, "HTML", "", 0);
    const std::string page = chapterPage(100 * 1024);
    for (auto _ : state) {
        // Same page and list through the reference implementation, so the fast and plain times
        // come from one run.
        benchmark::DoNotOptimize(reference::ApplyHtmlFilterList(page, list));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ApplyHtmlFilter_100KB_Plain)->Unit(benchmark::kMicrosecond);

// ApplyHtmlFilter reads the list itself, so every iteration includes the rule read; next to
// BM_ApplyHtmlFilter_100KB this shows what that read costs.
void BM_ApplyHtmlFilterWithRuleRead_100KB(benchmark::State& state) {
    test::TempHome home;
    const std::string page = chapterPage(100 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApplyHtmlFilter(page));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ApplyHtmlFilterWithRuleRead_100KB)->Unit(benchmark::kMicrosecond);

void BM_ExtractBetween_1MB(benchmark::State& state) {
    const std::string page = chapterPage(1024 * 1024);
    for (auto _ : state) {
        // Each marker occurs once, the start after the opening div and the end at the script near
        // the close, so the cut spans almost all of the megabyte.
        benchmark::DoNotOptimize(
            ExtractBetween(page, "<div id=\"BookText\">", "<script src=\"/js/gg2.js\"></script>"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ExtractBetween_1MB)->Unit(benchmark::kMicrosecond);

void BM_ExtractBetween_1MB_Plain(benchmark::State& state) {
    const std::string page = chapterPage(1024 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::ExtractBetween(page, "<div id=\"BookText\">",
                                                           "<script src=\"/js/gg2.js\"></script>"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ExtractBetween_1MB_Plain)->Unit(benchmark::kMicrosecond);

void BM_FindAllDirectory_5000(benchmark::State& state) {
    std::string page;
    // 5000 directory rows, one per line; the lazy groups must stop at each row's own closing quote
    // and tag rather than running on into later rows.
    for (int i = 1; i <= 5000; ++i) {
        page += "<li><a href=\"" + std::to_string(1000000 + i) + ".html\">第"_gbk +
                std::to_string(i) + "章 风起云涌</a></li>\r\n"_gbk;
    }
    // Compiled once outside the loop, so only matching is timed.
    Regex re("<li><a href=\"(.*?)\">(.*?)</a></li>");
    for (auto _ : state) {
        auto matches = re.findAll(page);
        // A wrong count marks the run as failed instead of timing a wrong result.
        if (matches.size() != 5000) {
            state.SkipWithError("wrong match count");
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FindAllDirectory_5000)->Unit(benchmark::kMillisecond);

void BM_ToFullWidth_10MB(benchmark::State& state) {
    std::string text;
    // Mostly ASCII with some Chinese, which gives many single-byte characters to convert; the
    // novel benchmark below is mostly double-byte text.
    const std::string line = "Chapter 12: the road ~ home, 第十二章 回家的路\r\n"_gbk;
    while (text.size() < 10 * 1024 * 1024) {
        text += line;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gbk::toFullWidth(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToFullWidth_10MB)->Unit(benchmark::kMillisecond);

void BM_ToFullWidth_10MB_Plain(benchmark::State& state) {
    std::string text;
    const std::string line = "Chapter 12: the road ~ home, 第十二章 回家的路\r\n"_gbk;
    while (text.size() < 10 * 1024 * 1024) {
        text += line;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::toFullWidth(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToFullWidth_10MB_Plain)->Unit(benchmark::kMillisecond);

// A novel as local files hold it: Chinese paragraphs with a little Latin text.
void BM_ToFullWidth_Novel_10MB(benchmark::State& state) {
    std::string text;
    // Mostly Chinese paragraphs with a short Latin part, as local novels are.
    const std::string paragraph =
        "　　他抬起头，望着远处的群山，说道：“明天再走吧。”Chapter 12 ~ 夜色渐深。\r\n"_gbk;
    while (text.size() < 10 * 1024 * 1024) {
        text += paragraph;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gbk::toFullWidth(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToFullWidth_Novel_10MB)->Unit(benchmark::kMillisecond);

// Fetch-to-body time of a 100 KB page from the demo sites over loopback.
void BM_FetchPage_100KB(benchmark::State& state) {
    test::TempHome home;
    demo::DemoSite site;
    // Started on port 0; the port the site reports is used in the address.
    if (!site.start(0)) {
        state.SkipWithError("the demo site did not start");
        return;
    }
    HttpRequest request;
    // The test page with kb=100 answers a 100 KB body, which is checked on every iteration.
    request.url = "http://rdzw.localhost:" + std::to_string(site.port()) + "/test/page?kb=100";
    for (auto _ : state) {
        std::string body = HttpFetch(request);
        if (body.size() != 100 * 1024) {
            state.SkipWithError("wrong body size");
        }
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 100 * 1024));
}
// The fetch waits on a socket, so wall time rather than CPU time is measured.
BENCHMARK(BM_FetchPage_100KB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A demo chapter page of site 0 grown to 100 KB of text, taken apart as ReadChapter does
// (title match, the three cuts, the replacement list), beside the loopback fetch of a 100 KB
// page: the counter pipeline_per_fetch is the pipeline's time over the fetch's median.
void BM_ChapterPipeline_100KB(benchmark::State& state) {
    test::TempHome home;
    demo::DemoSite site;
    if (!site.start(0)) {
        state.SkipWithError("the demo site did not start");
        return;
    }
    const std::string host = "rdzw.localhost:" + std::to_string(site.port());
    std::vector<double> fetches;
    HttpRequest request;
    request.url = "http://" + host + "/test/page?kb=100";
    // 101 timed fetches; nth_element puts the 51st smallest at index 50, the median of an odd
    // count, without sorting the rest.
    for (int i = 0; i < 101; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(HttpFetch(request));
        fetches.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(fetches.begin(), fetches.begin() + 50, fetches.end());
    const double fetchMedian = fetches[50];

    const ChapterRules rules = ReadChapterRules(0);
    const std::string address = "http://" + host + "/Html/Book/1/1234/12340007.shtml";
    request.url = address;
    std::string page = HttpFetch(request);
    const std::string marker = "<div id=\"BookText\">";
    // The padding goes right after the text marker, so it becomes chapter text that the cuts and
    // the replacement list must pass through.
    const size_t body = page.find(marker);
    if (body == std::string::npos) {
        state.SkipWithError("the chapter page has no text");
        return;
    }
    const std::string paragraph =
        "&nbsp;&nbsp;&nbsp;&nbsp;他抬起头，望着远处的群山，&ldquo;明天再走吧。&rdquo;<br /><br />"_gbk;
    std::string padding;
    // Grows the padding until page plus padding reach 100 KB.
    while (page.size() + padding.size() < 100 * 1024) {
        padding += paragraph;
    }
    page.insert(body + marker.size(), padding);
    // One parse is checked before timing, so the loop times a page that does yield a title and a
    // next link.
    const ChapterPage check = ParseChapterPage(page, rules, address);
    if (!check.ok || !check.titleFound || check.nextLink.empty()) {
        state.SkipWithError("the grown page did not parse");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseChapterPage(page, rules, address));
    }
    // Wall time of the whole loop divided by the iteration count. For example, a 0.5 ms parse
    // against a 2 ms fetch median gives pipeline_per_fetch = 0.25.
    const double perPage =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.counters["fetch_us"] = fetchMedian * 1e6;
    state.counters["pipeline_per_fetch"] = perPage / fetchMedian;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ChapterPipeline_100KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 100 MB novel: Chinese paragraphs with some Latin text, one line break per paragraph.
class LargeTextFile {
public:
    LargeTextFile() {
        const std::string paragraph =
            "　　他抬起头，望着远处的群山，说道：“明天再走吧。”Chapter 12 ~ 夜色渐深。\r\n"_gbk;
        std::string text;
        // Reserving the final size avoids repeated reallocation while growing to 100 MB.
        text.reserve(100u * 1024 * 1024 + paragraph.size());
        while (text.size() < 100u * 1024 * 1024) {
            text += paragraph;
        }
        // Written at construction, so each benchmark builds its own file and that write stays
        // outside the timed loop.
        test::WriteBytes(home_.root() / "novel.txt", text);
    }
    std::filesystem::path path() const { return home_.root() / "novel.txt"; }

private:
    test::TempHome home_;
};

// Loading and the first page are both inside the loop, so the file read is timed; three
// iterations, since each moves 100 MB.
void BM_OpenLocalText_100MB(benchmark::State& state) {
    LargeTextFile file;
    for (auto _ : state) {
        std::string text = LoadLocalText(file.path());
        LocalPage page = ComputeLocalPage(text, PageDirection::First, false, "", "");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_OpenLocalText_100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LocalPageNearTheEnd_100MB(benchmark::State& state) {
    LargeTextFile file;
    const std::string text = LoadLocalText(file.path());
    // The position is passed as the decimal text of the size minus 30000, and Next pages on from
    // it.
    const std::string position = std::to_string(text.size() - 30000);
    for (auto _ : state) {
        LocalPage page = ComputeLocalPage(text, PageDirection::Next, true, "", position);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_LocalPageNearTheEnd_100MB)->Unit(benchmark::kMicrosecond);

// A shelf of 40 books in a throw-away home.
class FullShelf {
public:
    // Opens the shelf and removes the row of that title, then inserts kBookshelfCapacity rows
    // numbered from 1000 with titles 书0, 书1 and so on; the results of these statements are
    // discarded.
    FullShelf() {
        (void)OpenBookshelf();
        (void)ExecuteSql(DeleteBookmarkSql("星河长歌"_gbk));
        for (int i = 0; i < kBookshelfCapacity; ++i) {
            NewBookmark b;
            b.bookNumber = std::to_string(1000 + i);
            b.title = "书"_gbk + std::to_string(i);
            b.newestChapterUrl = "/Html/Book/1/" + b.bookNumber + "/12345678.shtml";
            b.chapterUrl = "/Html/Book/1/" + b.bookNumber + "/12345670.shtml";
            (void)ExecuteSql(InsertBookmarkSql(b));
        }
    }
    // Closes the shelf in the destructor body, which runs before home_ is destroyed.
    ~FullShelf() { CloseBookshelf(); }

private:
    test::TempHome home_;
};

void BM_ReadBookmarks_40(benchmark::State& state) {
    FullShelf shelf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadBookmarks());
    }
}
BENCHMARK(BM_ReadBookmarks_40)->Unit(benchmark::kMicrosecond);

// 40 workers refresh their own rows at once, as a refresh of the whole shelf does; every
// statement writes through to the disk.
void BM_RefreshFortyRowsAtOnce(benchmark::State& state) {
    FullShelf shelf;
    // The round number gives each iteration new values, so a row left from an earlier round can be
    // told apart.
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::vector<std::thread> workers;
        for (int i = 0; i < kBookshelfCapacity; ++i) {
            // Each thread captures its index and the round by value and writes only the row of its
            // own book number.
            workers.emplace_back([i, round] {
                BookData d{std::to_string(1000 + i),
                           "作者"_gbk,
                           "连载"_gbk,
                           "第"_gbk + std::to_string(round),
                           "/" + std::to_string(round) + ".html",
                           "/Book/x",
                           "/dir/"};
                (void)ExecuteSql(RefreshBookSql(d, "书"_gbk + std::to_string(i)));
            });
        }
        // All 40 threads are joined before the next round starts.
        for (std::thread& t : workers) {
            t.join();
        }
    }
    // After the last round, every row's newest-chapter address must be "/<round>.html"; a missing
    // row or an older value sets lost_updates to 1.
    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    bool allThere = rows.size() == static_cast<size_t>(kBookshelfCapacity);
    for (const BookmarkRecord& r : rows) {
        allThere = allThere && r.lx_zxurl == "/" + std::to_string(round) + ".html";
    }
    state.counters["lost_updates"] = allThere ? 0 : 1;
}
BENCHMARK(BM_RefreshFortyRowsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// A demo book page with 100 KB of introduction: the cut of every field.
void BM_ParseBookPage_100KB(benchmark::State& state) {
    test::TempHome home;
    demo::DemoSite site;
    if (!site.start(0)) {
        state.SkipWithError("the demo sites did not start");
        return;
    }
    const BookPageRules rules = ReadBookPageRules(0);
    std::string page = FetchPageText("http://rdzw.localhost:" + std::to_string(site.port()) +
                                     "/Book/1234/Index.aspx");
    const std::string filler = "<p>夜色渐深&hellip;&hellip;他望着远处的群山。</p>"_gbk;
    std::string padding;
    while (padding.size() < 100 * 1024) {
        padding += filler;
    }
    // Padding in the middle of the page: the cuts search through all of it.
    page.insert(page.size() / 2, padding);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseBookPage(page, rules));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseBookPage_100KB)->Unit(benchmark::kMicrosecond);

// A category listing of 50 books as site 0 writes it (CR LF inside each row), with its paging.
void BM_ParseCategoryPage_50Rows(benchmark::State& state) {
    test::TempHome home;
    const CategoryRules rules = ReadCategoryRules();
    std::string page = "<html><ul><li><strong><font>玄幻魔法</font>书籍列表</strong></li>\r\n"_gbk;
    for (int i = 0; i < 50; ++i) {
        const std::string id = std::to_string(1100 + i);
        page +=
            "<li class=\"k01\">" + std::to_string(i + 1) +
            "</li>\r\n<li class=\"k02\"><a href=\"/Book/" + id +
            "/Index.aspx\"><font color=\"#006699\">青锋传</font></a>&nbsp;<a href=\"/Html/Book/1/"_gbk +
            id + "/" + id + "0021.shtml\">第21章 小院试炼</a></li>\r\n<li class=\"k03 C8\">"_gbk +
            "<a href=\"/Book/Search.aspx?SearchClass=0\">南山樵夫</a></li><li class=\"k04\">"_gbk +
            "2024-10-10</li><li class=\"k05\">连载中</li>\r\n"_gbk;
    }
    // Pager text showing page 2 of 3; the rules must read 3 from it as the total.
    page += "</ul><div class=\"pager\">当前 <font color=red><b>2</b></font> / <font "
            "color=blue><b>3</b></font> 页</div>\r\n<!---- AspNetPager V4.3.5 End ---->"_gbk;
    for (auto _ : state) {
        const CategoryPage parsed = ParseCategoryPage(page, rules);
        // SkipWithError does not leave the loop by itself; the break does.
        if (parsed.rows.size() != 50 || parsed.total != 3) {
            state.SkipWithError("the page did not parse into 50 rows of 3 pages");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseCategoryPage_50Rows)->Unit(benchmark::kMicrosecond);

// A site-0 result page of 50 rows, as its search rule reads it.
void BM_ParseSearchPage_50Rows(benchmark::State& state) {
    test::TempHome home;
    const SearchRules rules = ReadSearchRules(0);
    std::string page = "<html><body>\r\n"_gbk;
    for (int i = 0; i < 50; ++i) {
        const std::string id = std::to_string(1100 + i);
        page +=
            "<div id=\"CListTitle\"><a href=\"/Book/"_gbk + id +
            "/Index.aspx\" target=\"_blank\"><b>青锋传</b></a>  [ <a href=\"/Book/Search.aspx"
            "?SearchClass=0\">南山樵夫</a> | 玄幻魔法 | 最新章节 >>> <a href=\"/Html/Book/1/"_gbk +
            id + "/" + id +
            "0021.shtml\" target=\"_blank\">第21章 小院试炼</a> | "
            "2024-10-10 ]</div>\r\n"_gbk;
    }
    // The stats "1/2" must be read as a total of 2.
    page += "<em id=\"pagestats\">1/2</em></body></html>";
    for (auto _ : state) {
        const SearchPage parsed = ParseSearchPage(page, rules, 0);
        if (parsed.rows.size() != 50 || parsed.total != 2) {
            state.SkipWithError("the page did not parse into 50 rows of 2 pages");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseSearchPage_50Rows)->Unit(benchmark::kMicrosecond);

// A refresh of 40 site-0 books, Start to finished, with the real timing, against a site that
// answers each book page after 300 ms: about 39 starts 150 ms apart plus the last page.
void BM_RefreshFortyBooks_SlowPages(benchmark::State& state) {
    test::TempHome home;
    // The demo options delay each book page by 300 ms.
    demo::DemoSite site(demo::DemoOptions{"2.41", std::chrono::milliseconds(300)});
    if (!site.start(0)) {
        state.SkipWithError("the demo sites did not start");
        return;
    }
    test::PointRulesAtPort(site.port());
    (void)OpenBookshelf();
    (void)ExecuteSql(DeleteBookmarkSql("星河长歌"_gbk));
    std::vector<std::string> addresses;
    // Books from 1100 on are shelved with the demo catalogue's titles converted to GBK, on site
    // "0"; their refresh addresses are kept for Start.
    for (int id = 1100; id < 1100 + kBookshelfCapacity; ++id) {
        NewBookmark b;
        b.bookNumber = std::to_string(id);
        b.title = Utf8ToGbk(demo::FindBook(demo::kRdzw, b.bookNumber)->title);
        b.site = "0";
        (void)ExecuteSql(InsertBookmarkSql(b));
        addresses.push_back(RefreshAddress(b.bookNumber, "0"));
    }
    // 150 ms between starts: the 40th book starts at 39 × 150 = 5850 ms and its page answers 300
    // ms later, about 6.15 s per iteration.
    const RefreshTiming timing{std::chrono::milliseconds(150), std::chrono::milliseconds(0)};
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable over;
        bool finished = false;
        int stored = 0;
        RefreshHooks hooks;
        // Log lines starting with the bookmark prefix count as stored books. The count is guarded
        // by the mutex because the hooks run inside the refresh and the main thread reads it.
        hooks.log = [&](const std::string& text) {
            std::lock_guard lock(mutex);
            stored += text.rfind("书签："_gbk, 0) == 0 ? 1 : 0;
        };
        // The flag is set under the lock and waiters are notified after it is released.
        hooks.finished = [&](bool) {
            {
                std::lock_guard lock(mutex);
                finished = true;
            }
            over.notify_all();
        };
        BookmarkRefresh refresh;
        const auto start = std::chrono::steady_clock::now();
        if (!refresh.Start(addresses, hooks, timing)) {
            state.SkipWithError("the refresh did not start");
            break;
        }
        std::unique_lock lock(mutex);
        // The predicate also covers a finish that came before the wait began.
        over.wait(lock, [&] { return finished; });
        // Manual time: only the span from Start to finished counts for each iteration.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (stored != kBookshelfCapacity) {
            state.SkipWithError("not every book was stored");
        }
        lock.unlock();
        // The hooks hold references to this iteration's mutex, flag and counter; spinning until
        // Running is false keeps them alive until the refresh is done with them.
        while (refresh.Running()) {
            std::this_thread::yield();
        }
    }
    CloseBookshelf();
}
// Two iterations, since each one takes seconds.
BENCHMARK(BM_RefreshFortyBooks_SlowPages)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
