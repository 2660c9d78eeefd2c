#include "shelf/bookmark_refresh.h"

#include "discover/book_page.h"
#include "platform/threads.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace lanxi {

using namespace literals;

namespace {

// Everything the threads of one refresh share; they keep it alive through shared_ptr, so the
// refresh object (or the window owning it) may go away while they run.
struct Shared {
    std::mutex lock; // WorkListLock: every field below, and every hook call
    std::condition_variable stopWake;
    bool running = false;
    bool stopRequested = false;
    bool finishing = false; // the completion is under way: a stop has nothing left to stop
    std::deque<std::string> workList;
    std::deque<std::string> deferredList;
    int runningWorkers = 0;
    int startingWorkers = 0;
    bool passEnded[3] = {false, false, false}; // by pass number
    RefreshHooks hooks;
    RefreshTiming timing;
};

using Lock = std::unique_lock<std::mutex>;

template <typename Hook, typename... Args> void call(const Hook& hook, Args&&... args) {
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

std::deque<std::string>& passList(Shared& s, int pass) {
    return pass == 1 ? s.workList : s.deferredList;
}

void endPass(const std::shared_ptr<Shared>& s, int pass);

// Whoever makes the last change that leaves nothing running and nothing starting ends the
// pass; the flag keeps a second look from ending it again.
bool claimPassEnd(Shared& s, int pass) {
    if (s.runningWorkers != 0 || s.startingWorkers != 0 || s.passEnded[pass]) {
        return false;
    }
    s.passEnded[pass] = true;
    return true;
}

void markOver(Shared& s, bool completed) {
    call(s.hooks.finished, completed);
    s.running = false;
    // The hooks may hold the window's objects; nothing calls them any more.
    s.hooks = {};
}

void stopEnd(Shared& s, Lock&) {
    call(s.hooks.reloadList);
    markOver(s, false);
}

// The next address of the pass, or none when the list is empty or (pass 1) the address
// belongs to site 1, which is set aside for pass 2.
std::optional<std::string> takeAddress(Shared& s, int pass) {
    std::deque<std::string>& list = passList(s, pass);
    if (list.empty()) {
        return std::nullopt;
    }
    std::string address = std::move(list.front());
    list.pop_front();
    if (pass == 1 && gbk::find(address, "kanshuzhan", 1, true) != gbk::kNotFound) {
        s.deferredList.push_back(std::move(address));
        return std::nullopt;
    }
    return address;
}

// Scrapes the book page and writes the book data into the row of the scraped title; false
// when the page did not come or the store did not take the statement.
bool refreshOne(const std::shared_ptr<Shared>& s, const std::string& address, int pass) {
    const BookPageResult page = ScrapeBookPage(address, pass == 1 ? 0 : 1);
    if (CountBookmarks() > kBookshelfCapacity) {
        Lock lock(s->lock);
        call(s->hooks.shelfFull);
    }
    if (page.error != HttpError::None) {
        return false; // an empty page would write nothing useful over the row
    }
    const BookInfo& b = page.book;
    const BookData data{b.bookId,           b.author,      b.status,      b.newestChapterTitle,
                        b.newestChapterUrl, b.bookPageUrl, b.directoryUrl};
    return ExecuteSql(RefreshBookSql(data, b.title));
}

void logResult(Shared& s, const std::string& address, bool ok) {
    call(s.hooks.log, (ok ? "书签："_gbk : "书签错误："_gbk) + address);
}

void worker(const std::shared_ptr<Shared>& s, int pass) {
    Lock lock(s->lock);
    const std::optional<std::string> address = takeAddress(*s, pass);
    if (address) {
        lock.unlock();
        const bool ok = refreshOne(s, *address, pass);
        lock.lock();
        logResult(*s, *address, ok);
        s->runningWorkers -= 1;
        call(s->hooks.label, "正在更新数据,请稍后......线程数[ "_gbk +
                                 std::to_string(s->runningWorkers) + " ]个。"_gbk);
    } else {
        s->runningWorkers -= 1;
    }
    const bool ends = claimPassEnd(*s, pass);
    lock.unlock();
    if (ends) {
        endPass(s, pass);
    }
}

void starter(const std::shared_ptr<Shared>& s, int pass) {
    Lock lock(s->lock);
    // Counted before the first start, so that a quick first worker cannot end the pass.
    s->startingWorkers = 1;
    s->passEnded[pass] = false;
    if (pass == 1 && s->workList.empty()) {
        // Built here: reading the rules would change the caller's SiteBaseAddress.
        s->workList.push_back(RefreshAddress("", "0"));
    }
    const size_t n = passList(*s, pass).size();
    const std::string before = pass == 1 ? "正在启动线程,"_gbk : "二次处理正在启动线程,"_gbk;
    for (size_t i = 0; i < n && !s->stopRequested; ++i) {
        if (StartDetachedThread([s, pass] { worker(s, pass); })) {
            s->runningWorkers += 1;
            call(s->hooks.label, before + std::to_string(s->runningWorkers) + "请稍后......"_gbk);
        } else if (const std::optional<std::string> address = takeAddress(*s, pass)) {
            // No thread to be had: the book counts as failed rather than being left unread.
            logResult(*s, *address, false);
        }
        s->stopWake.wait_for(lock, s->timing.startSpacing, [&] { return s->stopRequested; });
    }
    s->startingWorkers = 0;
    const bool ends = claimPassEnd(*s, pass);
    lock.unlock();
    if (ends) {
        endPass(s, pass);
    }
}

void endPass(const std::shared_ptr<Shared>& s, int pass) {
    Lock lock(s->lock);
    if (s->stopRequested) {
        stopEnd(*s, lock);
        return;
    }
    if (pass == 1 && !s->deferredList.empty()) {
        lock.unlock();
        starter(s, 2);
        return;
    }
    s->finishing = true;
    call(s->hooks.label, "数据更新完成,谢谢使用......"_gbk);
    if (pass == 1) {
        call(s->hooks.reloadList);
    }
    const std::chrono::milliseconds pause = s->timing.endPause;
    lock.unlock();
    std::this_thread::sleep_for(pause);
    lock.lock();
    if (pass == 2) {
        call(s->hooks.reloadList);
    }
    markOver(*s, true);
}

} // namespace

struct BookmarkRefresh::State : Shared {};

BookmarkRefresh::BookmarkRefresh() : state_(std::make_shared<State>()) {}

BookmarkRefresh::~BookmarkRefresh() = default;

bool BookmarkRefresh::Start(std::vector<std::string> bookPageAddresses, RefreshHooks hooks,
                            RefreshTiming timing) {
    {
        std::lock_guard lock(state_->lock);
        if (state_->running) {
            return false;
        }
        State& s = *state_;
        s.running = true;
        s.stopRequested = false;
        s.finishing = false;
        s.workList.assign(std::make_move_iterator(bookPageAddresses.begin()),
                          std::make_move_iterator(bookPageAddresses.end()));
        s.deferredList.clear();
        s.runningWorkers = 0;
        s.startingWorkers = 0;
        s.passEnded[1] = s.passEnded[2] = false;
        s.hooks = std::move(hooks);
        s.timing = timing;
    }
    if (StartDetachedThread([s = std::shared_ptr<Shared>(state_)] { starter(s, 1); })) {
        return true;
    }
    std::lock_guard lock(state_->lock);
    state_->running = false;
    state_->hooks = {};
    return false;
}

void BookmarkRefresh::RequestStop() {
    {
        std::lock_guard lock(state_->lock);
        if (!state_->running || state_->finishing) {
            return;
        }
        state_->stopRequested = true;
        call(state_->hooks.label, "等待线程停止......"_gbk);
    }
    state_->stopWake.notify_all();
}

bool BookmarkRefresh::Running() const {
    std::lock_guard lock(state_->lock);
    return state_->running;
}

std::string RefreshAddress(std::string_view bookNumber, std::string_view siteText) {
    return BookPageUrl(bookNumber, siteText.empty() ? "0" : siteText, true).url;
}

} // namespace lanxi
