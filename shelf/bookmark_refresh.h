#pragma once
// The refresh of all bookmarks: one worker thread per book page, started 150 ms apart, each
// scraping its page with its own copy of its site's rules and writing the book data into the
// book's row. Pass 1 handles site 0 and sets site 1's addresses aside; pass 2 handles those.
// No Qt: the bookshelf window and `lanxi shelf refresh` run the same code and are told what
// happens through hooks, called on the refresh's own threads.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

// Called on the refresh's threads, in the order things happen (each call is made while the
// refresh's lock is held, so the calls of all threads come one after another). A hook must
// hand its work over (to the window thread, to a stream) and return at once: it must not
// wait for a user, and must not call back into the refresh.
struct RefreshHooks {
    std::function<void(const std::string& gbkText)> label; // the status text of 标签3
    std::function<void(const std::string& gbkText)> log;   // "书签：…" / "书签错误：…"
    std::function<void()> shelfFull; // more than 40 rows: "书架已经满了，请清理一下吧！"
    std::function<void()> reloadList; // the list is to be read again from the store
    // The refresh is over (completed, or stopped and its running workers finished): the
    // windows are to be restored. Called once, last.
    std::function<void(bool completed)> finished;
};

struct RefreshTiming {
    std::chrono::milliseconds startSpacing{150}; // between two worker starts
    std::chrono::milliseconds endPause{500};     // between the completion text and the restore
};

class BookmarkRefresh {
public:
    BookmarkRefresh();
    ~BookmarkRefresh(); // does not wait: running workers keep what they need alive
    BookmarkRefresh(const BookmarkRefresh&) = delete;
    BookmarkRefresh& operator=(const BookmarkRefresh&) = delete;

    // Starts pass 1 over `bookPageAddresses` (the WorkList, built by the caller from the
    // rows) on a starter thread of its own and returns at once. False, with nothing started,
    // while a refresh runs.
    bool Start(std::vector<std::string> bookPageAddresses, RefreshHooks hooks,
               RefreshTiming timing = {});
    // No further worker is started and no pass 2 follows; the running workers finish their
    // books, then `finished(false)` comes (after `reloadList`).
    void RequestStop();
    bool Running() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The book page address of a row, as a refresh queues it: BookPageUrl of its number and its
// site ("" counts as "0"). It reads that site's rules, so the calling thread's SiteBaseAddress
// becomes that site's address.
std::string RefreshAddress(std::string_view bookNumber, std::string_view siteText);

} // namespace lanxi
