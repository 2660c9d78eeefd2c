/*
 * Keeps at most one chapter fetch running on a worker thread and holds its page for the click that
 * asks for it. The worker's end is posted to the window thread, where ended keeps a page that is
 * neither cancelled nor empty, wakes any waitFor loops and starts the key that start queued while
 * a cancelled fetch was still on its way. take hands the held page over once, only for the same
 * key and while it is fresh. Shared sits behind a shared_ptr, so a worker finishing late or a
 * waitFor caller never touches freed state.
 */
#include "reader/chapter_prefetch_ui.h"

#include "net/http_client.h"
#include "platform/threads.h"
#include "platform/window_thread_ui.h"
#include "rules/site_page.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>
#include <vector>

namespace lanxi {

namespace {

// A passing error page (500, 503) would stand for the chapter for minutes; the click's own
// fetch may well get the real one.
std::string fetchSitePage(const std::string& address, const PageCharset& charset,
                          const std::atomic<bool>& cancel) {
    // Any status outside 200–299 gives an empty text, which ended then treats as nothing to hold.
    FetchPageResult r = FetchSitePage(address, charset, &cancel);
    return r.status >= 200 && r.status <= 299 ? std::move(r.text) : std::string();
}

// Two charsets are the same only when name, automatic and unknown all match.
bool sameCharset(const PageCharset& a, const PageCharset& b) {
    return a.name == b.name && a.automatic == b.automatic && a.unknown == b.unknown;
}

} // namespace

bool operator==(const PrefetchKey& a, const PrefetchKey& b) {
    return a.address == b.address && a.site == b.site && sameCharset(a.charset, b.charset);
}

namespace {

struct Job {
    PrefetchKey key;
    std::atomic<bool> cancel{false};
    std::string page; // written by the worker before it posts its end
};

struct Held {
    PrefetchKey key;
    std::string page;
    ChapterPrefetch::Clock::time_point arrived;
};

} // namespace

struct ChapterPrefetch::Shared : std::enable_shared_from_this<Shared> {
    Fetch fetch = fetchSitePage;
    std::shared_ptr<Job> running;      // the request on its way, possibly cancelled
    std::optional<PrefetchKey> queued; // to start once a cancelled request has ended
    std::optional<Held> held;
    std::vector<QEventLoop*> waiters;

    void wakeWaiters() {
        for (QEventLoop* loop : waiters) {
            loop->quit();
        }
    }

    void launch(const PrefetchKey& key) {
        auto job = std::make_shared<Job>();
        job->key = key;
        running = job;
        PrepareWindowThreadPosting();
        std::weak_ptr<Shared> self = weak_from_this();
        // The job and a copy of fetch travel with the thread, so a later setFetch or the end of
        // Shared does not affect a fetch already under way.
        const bool started = StartDetachedThread([job, self, fetch = fetch] {
            job->page = fetch(job->key.address, job->key.charset, job->cancel);
            PostToWindowThread([self, job] {
                if (auto alive = self.lock()) {
                    alive->ended(job);
                }
            });
        });
        // Without a thread nothing is running, so a later start can launch again.
        if (!started) {
            running.reset();
            return;
        }
        // The cancel flag replaces the client's own time bound, so the bound is kept here.
        std::weak_ptr<Job> watched = job;
        // The timer holds only a weak pointer, so it neither keeps an ended job alive nor touches
        // one already released.
        QTimer::singleShot(std::chrono::seconds(EffectiveTimeoutSeconds(0)), [watched] {
            if (auto j = watched.lock()) {
                j->cancel = true;
            }
        });
    }

    void ended(const std::shared_ptr<Job>& job) {
        // Only the job recorded as running is handled; the end of any other is ignored.
        if (running != job) {
            return;
        }
        running.reset();
        // A cancelled or empty fetch leaves nothing held.
        if (!job->cancel && !job->page.empty()) {
            held = Held{job->key, std::move(job->page), Clock::now()};
        }
        wakeWaiters();
        if (queued) {
            const PrefetchKey next = std::move(*queued);
            queued.reset();
            launch(next);
        }
    }
};

ChapterPrefetch::ChapterPrefetch() : shared_(std::make_shared<Shared>()) {}

ChapterPrefetch::~ChapterPrefetch() {
    discard();
}

void ChapterPrefetch::setFetch(Fetch fetch) {
    shared_->fetch = std::move(fetch);
}

void ChapterPrefetch::start(const PrefetchKey& key) {
    Shared& s = *shared_;
    s.held.reset();
    // held is dropped on every start; a live fetch of the same key is simply left to finish.
    if (s.running && !s.running->cancel && s.running->key == key) {
        return;
    }
    if (s.running) {
        // A fetch cannot be stopped at once, so the new key waits in queued until ended runs,
        // replacing any key queued before it.
        s.running->cancel = true;
        s.queued = key;
        s.wakeWaiters();
        return;
    }
    s.launch(key);
}

// Cancelling without resetting running lets ended still clear the job, and since queued is gone,
// nothing new starts.
void ChapterPrefetch::discard() {
    Shared& s = *shared_;
    s.held.reset();
    s.queued.reset();
    if (s.running) {
        s.running->cancel = true;
    }
    s.wakeWaiters();
}

bool ChapterPrefetch::fetching(const PrefetchKey& key) const {
    const Shared& s = *shared_;
    return s.running && !s.running->cancel && s.running->key == key;
}

bool ChapterPrefetch::busy() const {
    return shared_->running != nullptr;
}

void ChapterPrefetch::waitFor(const PrefetchKey& key) {
    // Held while waiting: a handler run meanwhile may end the window that owns this object.
    std::shared_ptr<Shared> s = shared_;
    // Waiting stops once the fetch ends, is cancelled or is for another key; each wake re-checks
    // this.
    while (s->running && !s->running->cancel && s->running->key == key) {
        QEventLoop loop;
        s->waiters.push_back(&loop);
        loop.exec();
        std::erase(s->waiters, &loop);
    }
}

std::optional<std::string> ChapterPrefetch::take(const PrefetchKey& key, Clock::time_point now) {
    // The held page is removed whatever the outcome, so a mismatched or stale page is dropped too.
    std::optional<Held> held = std::exchange(shared_->held, std::nullopt);
    if (!held || !(held->key == key) || now - held->arrived >= kPrefetchFreshFor) {
        return std::nullopt;
    }
    return std::move(held->page);
}

// Arrival time of the held page, or nothing when none is held.
std::optional<ChapterPrefetch::Clock::time_point> ChapterPrefetch::heldSince() const {
    if (!shared_->held) {
        return std::nullopt;
    }
    return shared_->held->arrived;
}

} // namespace lanxi
