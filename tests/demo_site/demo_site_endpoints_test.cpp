// The /test/ endpoints misbehave as asked, and the site starts and stops cleanly.
#include "demo_site/demo_site_fixture.h"
#include "text/gbk_convert.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

using namespace lanxi;
using namespace lanxi::test;
using namespace std::chrono;

namespace {

using DemoSiteEndpoints = DemoSiteFixture;

// Elapsed time is truncated to whole milliseconds, so 299.9 ms counts as 299.
milliseconds Since(steady_clock::time_point start) {
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

// A GET that gives up after `readTimeout`; false when no answer came.
bool AnsweredWithin(int port, const char* path, milliseconds readTimeout) {
    httplib::Client client("127.0.0.1", port);
    // The timeout is split into whole seconds and leftover microseconds: 300 ms gives 0 s and
    // 300000 us, and 5 s gives 5 s and 0 us.
    client.set_read_timeout(duration_cast<seconds>(readTimeout).count(),
                            (readTimeout % seconds(1)).count() * 1000);
    // The result converts to true whenever a response arrived, whatever its status.
    return static_cast<bool>(client.Get(path));
}

TEST_F(DemoSiteEndpoints, AnswerOnEveryHost) {
    struct Case {
        std::string host, path;
        int status;
        std::string body;
    } cases[] = {
        {"rdzw.localhost", "/test/status500", 500, "server error page"},
        {"kanshuzhan.localhost", "/test/cookies", 200, "cookies set"},
        {"elsewhere.localhost", "/test/redirect?n=0", 200, "redirect done"},
        {"lanxi.localhost", "/test/delay?ms=0", 200, "delayed"},
        {"rdzw.localhost", "//test/big-headers", 200, "big headers"},
    };
    // Each endpoint is asked for on a different host, including one that serves no pages, to show
    // the test endpoints answer on any of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + c.path);
        Fetched answer = get(c.host, c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.body, c.body) << c.path;
    }
}

TEST_F(DemoSiteEndpoints, DelayHoldsTheAnswerForTheGivenTime) {
    auto start = steady_clock::now();
    Fetched answer = get("rdzw.localhost", "/test/delay?ms=300");
    // Only a lower bound is checked, so a slow machine cannot fail this test.
    EXPECT_GE(Since(start).count(), 300);
    EXPECT_EQ(answer.body, "delayed");
}

TEST_F(DemoSiteEndpoints, CookiesComeInTwoSetCookieHeaders) {
    Fetched answer = get("rdzw.localhost", "/test/cookies");
    std::multiset<std::string> cookies;
    // Headers form a multimap, so equal_range yields both Set-Cookie values; the multiset
    // comparison ignores their order.
    auto [from, to] = answer.headers.equal_range("Set-Cookie");
    for (auto it = from; it != to; ++it) {
        cookies.insert(it->second);
    }
    EXPECT_EQ(cookies, (std::multiset<std::string>{"alpha=1; path=/", "beta=2; path=/"}));
}

TEST_F(DemoSiteEndpoints, BigHeadersOverflowTheReadersHeaderBuffer) {
    Fetched answer = get("rdzw.localhost", "/test/big-headers");
    size_t headerBytes = 0;
    for (const auto& [name, value] : answer.headers) {
        // Each header is counted as it travels: name, colon and space, value, then CRLF; a header
        // named Host with value x counts 4 + 2 + 1 + 2 = 9 bytes.
        headerBytes += name.size() + 2 + value.size() + 2;
    }
    EXPECT_GT(headerBytes, 2048u);
    // The ordinary cookie sent among the large headers must still be readable.
    EXPECT_EQ(Header(answer, "Set-Cookie"), "gamma=3; path=/");
}

TEST_F(DemoSiteEndpoints, EchoReturnsTheRequestAsReceived) {
    struct Case {
        std::string method, target, body;
    } cases[] = {
        {"GET", "/test/echo?x=1&y=%D6%D0", ""},
        {"POST", "/test/echo?form=1", "a=1&b=%B0%A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        httplib::Client client("127.0.0.1", port());
        httplib::Headers headers{{"Host", hostHeader("rdzw.localhost")}, {"X-Probe", "42"}};
        // GET sends no body; POST sends the form body with its content type.
        httplib::Result answer = c.method == "GET"
                                     ? client.Get(c.target.c_str(), headers)
                                     : client.Post(c.target.c_str(), headers, c.body,
                                                   "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer) << c.method;
        const std::string& echo = answer->body;
        // The first line must be the method and the target exactly as sent, so the percent escapes
        // stay undecoded.
        EXPECT_EQ(echo.substr(0, echo.find("\r\n")), c.method + " " + c.target);
        EXPECT_TRUE(Contains(echo, "\r\nX-Probe: 42\r\n")) << echo;
        EXPECT_TRUE(Contains(echo, "\r\nHost: " + hostHeader("rdzw.localhost") + "\r\n"));
        // The echo holds only what the client sent, with nothing the server adds about the
        // connection.
        EXPECT_FALSE(Contains(echo, "REMOTE_ADDR")) << "headers the client never sent";
        // The headers end with a blank line followed by the body as sent; for GET the echo ends at
        // that blank line.
        EXPECT_TRUE(EndsWith(echo, "\r\n\r\n" + c.body)) << echo;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain");
    }
}

TEST_F(DemoSiteEndpoints, RedirectsCountDownToDone) {
    Fetched first = get("rdzw.localhost", "/test/redirect?n=3");
    // Each hop lowers n by one: n=3 answers 302 to n=2, and so on down to n=0, which answers
    // redirect done.
    EXPECT_EQ(first.status, 302);
    EXPECT_EQ(Header(first, "Location"), "/test/redirect?n=2");

    httplib::Client client("127.0.0.1", port());
    // Following locations lets the client chase all three hops in one call.
    client.set_follow_location(true);
    httplib::Result followed = client.Get("/test/redirect?n=3");
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->body, "redirect done");
}

TEST_F(DemoSiteEndpoints, OversizedStreamsWithoutContentLength) {
    Fetched answer = get("rdzw.localhost", "/test/oversized?mb=2");
    EXPECT_EQ(answer.status, 200);
    // 2 MB here is 2 × 1024 × 1024 = 2,097,152 bytes, streamed with no Content-Length header.
    EXPECT_EQ(answer.body.size(), 2u * 1024 * 1024);
    EXPECT_EQ(answer.headers.count("Content-Length"), 0u);
}

TEST_F(DemoSiteEndpoints, SizedPageIsGbkOfTheAskedSize) {
    for (int kb : {1, 64}) {
        SCOPED_TRACE(std::to_string(kb) + " kb");
        Fetched answer = get("rdzw.localhost", "/test/page?kb=" + std::to_string(kb));
        EXPECT_EQ(answer.body.size(), static_cast<size_t>(kb) * 1024) << kb;
        EXPECT_EQ(Header(answer, "Content-Type"), "text/html; charset=gbk");
        // EF BF BD is the UTF-8 form of U+FFFD, which the conversion emits for a byte sequence it
        // cannot convert.
        EXPECT_FALSE(Contains(GbkToUtf8(answer.body), "\xEF\xBF\xBD")) << "not valid GBK";
    }
}

// More silent requests than the site has worker threads: unless the site lets go of each
// one when its client gives up, the plain request after them is never served.
TEST_F(DemoSiteEndpoints, SilentNeverAnswersAndLetsGoOfClientsThatGiveUp) {
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    // Forty clients each give up after 300 ms, and none of them may get an answer.
    for (int i = 0; i < 40; ++i) {
        clients.emplace_back([&answered] {
            if (AnsweredWithin(port(), "/test/silent", milliseconds(300))) {
                ++answered;
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    EXPECT_EQ(answered, 0);
    // The plain request gets a generous 5 s, so it fails here only when the site still holds the
    // silent requests.
    EXPECT_TRUE(AnsweredWithin(port(), "/test/delay?ms=0", seconds(5)));
}

TEST(DemoSiteLifecycle, StopReturnsPromptlyWhileASilentRequestIsHeld) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start());
    std::atomic<bool> answered = false;
    std::thread client([&answered, port = site.port()] {
        answered = AnsweredWithin(port, "/test/silent", seconds(30));
    });
    // The pause gives the client time to connect and be held before stop is called.
    std::this_thread::sleep_for(milliseconds(300));
    auto start = steady_clock::now();
    site.stop();
    // stop has to return within 2 s even though the client would wait up to 30 s.
    EXPECT_LT(Since(start).count(), 2000);
    client.join();
    EXPECT_FALSE(answered) << "a silent request must end without an answer";
    // Once stopped, the site reports port 0.
    EXPECT_EQ(site.port(), 0);
}

TEST(DemoSiteLifecycle, StartFailsOnAPortInUseAndWorksAgainAfterStop) {
    demo::DemoSite first;
    ASSERT_TRUE(first.start());
    int port = first.port();
    // Starting a running site again fails, and a second site cannot take the same port until the
    // first one stops.
    EXPECT_FALSE(first.start()) << "already running";
    demo::DemoSite second;
    EXPECT_FALSE(second.start(port));
    first.stop();
    ASSERT_TRUE(second.start(port));
    EXPECT_EQ(second.port(), port);
}

} // namespace
