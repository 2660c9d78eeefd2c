#pragma once
// The page behind 下一章, fetched on a worker thread while the chapter before it is read, so
// that the click finds it already there. One request at a time; a page is used once, for the
// same address, site and charset, and only while fresh.
#include "rules/site_page.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lanxi {

// What a page was fetched for: the completed absolute address and how the site reads it.
struct PrefetchKey {
    std::string address;
    int site = 0;
    PageCharset charset;
};
bool operator==(const PrefetchKey& a, const PrefetchKey& b);

// A chapter page older than this may have changed on the site (an author's correction); it
// is fetched again instead.
inline constexpr std::chrono::minutes kPrefetchFreshFor{3};

// Lives on the window thread; only the fetch runs elsewhere.
class ChapterPrefetch {
public:
    using Clock = std::chrono::steady_clock;
    // Runs on the worker: the page as the program's text, empty when it is unusable (a failed
    // request, an error status). Ends early once `cancel` is set.
    using Fetch = std::function<std::string(const std::string& address, const PageCharset&,
                                            const std::atomic<bool>& cancel)>;

    ChapterPrefetch();
    ~ChapterPrefetch(); // cancels the request on its way
    ChapterPrefetch(const ChapterPrefetch&) = delete;
    ChapterPrefetch& operator=(const ChapterPrefetch&) = delete;

    // Stands in for the site fetch (tests).
    void setFetch(Fetch fetch);

    // Drops the page held and fetches the one for `key`. A request already on its way for the
    // same key goes on; one for another key is cancelled, and this one starts when it has
    // ended, so the site never sees two at once.
    void start(const PrefetchKey& key);
    // Cancels the request on its way and drops the page held.
    void discard();
    // A request for `key` is on its way and not cancelled.
    bool fetching(const PrefetchKey& key) const;
    // Any request still on its way, a cancelled one included.
    bool busy() const;
    // Processes events until the request for `key` has ended (or was cancelled).
    void waitFor(const PrefetchKey& key);
    // The page held for `key` when it arrived less than kPrefetchFreshFor before `now`. Taken
    // once: whatever was held is dropped either way.
    std::optional<std::string> take(const PrefetchKey& key, Clock::time_point now = Clock::now());

    // The time the held page arrived (tests age it).
    std::optional<Clock::time_point> heldSince() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace lanxi
