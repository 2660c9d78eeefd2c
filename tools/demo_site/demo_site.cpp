#include "tools/demo_site/demo_site.h"

#include "tools/demo_site/demo_archive.h"
#include "tools/demo_site/site_pages.h"
#include "tools/demo_site/test_endpoints.h"

#include "update/update_signature.h"

#include <httplib.h>

#include <sys/socket.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace lanxi::demo {

namespace {

constexpr size_t kWorkerThreads = 32;   // room for a few held-open requests beside the rest
constexpr time_t kKeepAliveSeconds = 1; // an idle kept-alive connection delays stop() by this

// The target keeps its query. The path therefore comes from NormalisePath, which cuts the query
// off, and the query is parsed separately from the text after the first '?'.
PageRequest ToPageRequest(const httplib::Request& request) {
    PageRequest page;
    page.hostHeader = request.get_header_value("Host");
    page.host = HostName(page.hostHeader);
    page.path = NormalisePath(request.target);
    size_t question = request.target.find('?');
    if (question != std::string::npos) {
        page.query = ParseQuery(std::string_view(request.target).substr(question + 1));
    }
    return page;
}

// Without SO_REUSEPORT (which the library would set), a port in use makes start() fail
// instead of silently sharing it with another server.
void ReuseAddressOnly(int socket) {
    int yes = 1;
    // SO_REUSEADDR lets a restart bind the port again while old connections linger. The result of
    // the call is not checked.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

struct DemoSite::Impl {
    DemoOptions options;
    UpdateOffer offer;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    StopSignal stopping;
    int port = 0;
    // Requests per "host path", for tests that count what the reader asked for.
    mutable std::mutex countsMutex;
    // Mutable so that the const handle() can count. It is guarded by countsMutex because several
    // worker threads update it at the same time.
    mutable std::map<std::string, int> counts;

    // Hosts must match exactly after HostName has lowered them. The utf8. hosts reuse the same
    // builders with the other site constants, and any other host gets the not-found page.
    Page render(const PageRequest& page) const {
        if (page.host == "rdzw.localhost") {
            return RdzwPage(page, kRdzw);
        }
        if (page.host == "kanshuzhan.localhost") {
            return KanshuzhanPage(page, kKanshuzhan);
        }
        if (page.host == "utf8.rdzw.localhost") {
            return RdzwPage(page, kRdzwUtf8);
        }
        if (page.host == "utf8.kanshuzhan.localhost") {
            return KanshuzhanPage(page, kKanshuzhanUtf8);
        }
        if (page.host == "lanxi.localhost") {
            return MakerPage(page, offer);
        }
        return NotFoundPage();
    }

    void handle(const httplib::Request& request, httplib::Response& response) const {
        PageRequest page = ToPageRequest(request);
        {
            std::lock_guard lock(countsMutex);
            // Counted before anything else, so test-endpoint and not-found requests are counted
            // too.
            ++counts[page.host + " " + page.path];
        }
        // A /test/ path that ServeTestEndpoint declines falls through to the ordinary pages.
        if (page.path.rfind("/test/", 0) == 0 &&
            ServeTestEndpoint(page.path, request, response, stopping)) {
            return;
        }
        Page answer = render(page);
        // Waiting on stopping instead of sleeping lets stop() end the delay early.
        if (answer.isBookPage && options.bookPageDelay.count() > 0) {
            stopping.waitFor(options.bookPageDelay);
        }
        if (answer.isChapterPage && options.chapterPageDelay.count() > 0) {
            stopping.waitFor(options.chapterPageDelay);
        }
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
    }

    std::unique_ptr<httplib::Server> makeServer() {
        auto s = std::make_unique<httplib::Server>();
        s->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
        s->set_socket_options(ReuseAddressOnly);
        s->set_keep_alive_timeout(kKeepAliveSeconds);
        // Captures this. That works because the server lives inside Impl and stop(), which the
        // destructor calls, destroys it first.
        auto handler = [this](const httplib::Request& q, httplib::Response& r) { handle(q, r); };
        s->Get(".*", handler);
        s->Post(".*", handler);
        return s;
    }
};

DemoSite::DemoSite(DemoOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    UpdateOffer& offer = impl_->offer;
    offer.version = impl_->options.announcedVersion;
    offer.downloadMode = impl_->options.downloadMode;
    offer.forced = impl_->options.forcedUpdate;
    if (AnnouncesNewerVersion(offer.version)) {
        offer.archive = DemoUpdateArchive(offer.version);
        // Only a newer announced version gets an archive, and a failed signing leaves the
        // signature empty. An empty archive is how the maker pages know not to offer /update.zip.
        offer.signature = SignUpdateArchive(offer.archive, DemoUpdatePrivateKey()).value_or("");
    }
}

DemoSite::~DemoSite() {
    stop();
}

bool DemoSite::start(int port) {
    if (impl_->server) {
        return false;
    }
    // Clears a signal raised by an earlier stop(); otherwise that signal would cut every delay
    // short.
    impl_->stopping.reset();
    auto server = impl_->makeServer();
    if (port == 0) {
        port = server->bind_to_any_port("127.0.0.1");
    } else if (!server->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        return false;
    }
    httplib::Server* s = server.get();
    // Shared with the thread so that the loop below also ends when listening fails at once,
    // instead of waiting on is_running() forever.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    impl_->thread = std::thread([s, ended] {
        s->listen_after_bind();
        *ended = true;
    });
    // stop() only takes effect once the accept loop runs, so wait for it to start.
    while (!s->is_running() && !*ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (*ended) {
        impl_->thread.join();
        return false;
    }
    // Stored only now: a set impl_->server is what port() and stop() treat as running, so a failed
    // start leaves port() at 0.
    impl_->server = std::move(server);
    impl_->port = port;
    return true;
}

int DemoSite::port() const {
    return impl_->server ? impl_->port : 0;
}

int DemoSite::requestCount(std::string_view host, std::string_view path) const {
    std::lock_guard lock(impl_->countsMutex);
    // Built the same way handle() builds its key, so "RDZW.localhost:8733" with "//Book/1?x=1"
    // finds requests counted as "rdzw.localhost /book/1".
    const auto found = impl_->counts.find(HostName(host) + " " + NormalisePath(path));
    return found == impl_->counts.end() ? 0 : found->second;
}

void DemoSite::stop() {
    if (!impl_->server) {
        return;
    }
    // Raised first so that requests held in a delay return, which lets the workers finish and the
    // join below complete.
    impl_->stopping.raise();
    impl_->server->stop();
    impl_->thread.join();
    impl_->server.reset();
    impl_->port = 0;
}

} // namespace lanxi::demo
