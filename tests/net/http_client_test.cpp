/*
 * Tests the HTTP client against the demo site's /test pages. The echo page returns the request it
 * received as text, and parseEcho splits that into the request line, headers keyed by lower-case
 * name, and the body. The tests cover the default and replaced headers, POST bodies, cookies kept
 * in a CookieStore file per host, large header blocks, redirects, credentials, size and time
 * limits, and the HttpError each failure reports through PerformHttpRequest, HttpFetch and
 * FetchPage.
 */
#include "net/cookie_store.h"
#include "net/http_client.h"
#include "support/temp_home.h"
#include "text/gbk_text.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace lanxi;

namespace {

// The request the echo page saw: first line, headers by lower-case name, body.
struct Echo {
    std::string requestLine;
    std::multimap<std::string, std::string> headers;
    std::string body;
};

// The head ends at the first blank line; without one, the whole text is the head and the body
// stays empty.
Echo parseEcho(const std::string& text) {
    Echo e;
    size_t blank = text.find("\r\n\r\n");
    std::string head = text.substr(0, blank);
    // The offset of 4 skips the CRLF CRLF pair that separates the head from the body.
    e.body = blank == std::string::npos ? "" : text.substr(blank + 4);
    std::vector<std::string> lines = gbk::split(head, "\r\n");
    if (!lines.empty()) {
        e.requestLine = lines[0];
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        // A line without a colon gives npos, and npos + 1 wraps to 0, so both its name and its
        // value become the whole line.
        size_t colon = lines[i].find(':');
        std::string value = lines[i].substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Names are lower-cased so that lookups ignore case, and the multimap keeps repeated
        // headers, so count can catch a duplicate.
        e.headers.emplace(gbk::lower(lines[i].substr(0, colon)), value);
    }
    return e;
}

// Every request built by request() shares one cookie store, whose file lives in the temporary
// home's config directory.
class HttpClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(site.start(0)); }

    // The host defaults to rdzw.localhost; passing another host lets the cookie test check that
    // cookies stay with their host.
    std::string url(const std::string& path, const std::string& host = "rdzw.localhost") {
        return "http://" + host + ":" + std::to_string(site.port()) + path;
    }
    HttpRequest request(const std::string& path) {
        HttpRequest r;
        r.url = url(path);
        r.cookies = &cookies;
        return r;
    }

    test::TempHome home;
    demo::DemoSite site;
    CookieStore cookies{home.config() / "cookies.txt"};
};

// The multimap yields names in sorted order. Referer is set to the requested address itself.
TEST_F(HttpClient, AUrlAloneSendsTheThreeDefaultHeadersWithGet) {
    HttpRequest r = request("/test/echo");
    Echo e = parseEcho(HttpFetch(r));
    EXPECT_EQ(e.requestLine, "GET /test/echo");
    std::vector<std::string> names;
    for (const auto& [name, value] : e.headers) {
        names.push_back(name);
    }
    // Host and User-Agent come from the client itself; nothing else is sent.
    EXPECT_EQ(names, (std::vector<std::string>{"accept", "accept-language", "host", "referer",
                                               "user-agent"}));
    EXPECT_EQ(e.headers.find("user-agent")->second, kUserAgent);
    EXPECT_EQ(e.headers.find("referer")->second, r.url);
    EXPECT_EQ(e.headers.find("accept-language")->second, "zh-cn");
    EXPECT_EQ(e.headers.find("accept")->second.substr(0, 20), "image/gif, image/x-x");
}

// The extra header block's lower-case accept replaces the default one instead of adding a second
// header, and other extra headers are added alongside.
TEST_F(HttpClient, ALowerCaseAcceptHeaderReplacesTheDefaultOne) {
    HttpRequest r = request("/test/echo");
    r.extraHeaders = "accept: text/html\r\nX-Extra: 1\r\n";
    Echo e = parseEcho(HttpFetch(r));
    EXPECT_EQ(e.headers.count("accept"), 1u);
    EXPECT_EQ(e.headers.find("accept")->second, "text/html");
    EXPECT_EQ(e.headers.find("x-extra")->second, "1");
}

// The method is matched without regard to case. Content-Length is 7, the byte count of "a=1&b=2".
// A PUT is refused before anything is sent and leaves the body empty.
TEST_F(HttpClient, PostsCarryTypeAndLengthOnlyWithData) {
    HttpRequest r = request("/test/echo");
    r.method = "post";
    r.postData = "a=1&b=2";
    Echo e = parseEcho(HttpFetch(r));
    EXPECT_EQ(e.requestLine, "POST /test/echo");
    EXPECT_EQ(e.headers.find("content-type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(e.headers.find("content-length")->second, "7");
    EXPECT_EQ(e.body, "a=1&b=2");

    r.method = "PUT";
    HttpResult refused = PerformHttpRequest(r);
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(refused.body, "");
}

// A POST with no data still states a zero length but sends no content type.
TEST_F(HttpClient, APostWithoutDataSendsNoBodyAndNoType) {
    HttpRequest r = request("/test/echo");
    r.method = "POST";
    Echo e = parseEcho(HttpFetch(r));
    EXPECT_EQ(e.requestLine, "POST /test/echo");
    EXPECT_EQ(e.headers.find("content-length")->second, "0");
    EXPECT_EQ(e.headers.count("content-type"), 0u);
    EXPECT_EQ(e.body, "");
}

// Cookies set by one page are sent to the next page on the same host, and a store that reads the
// same file later sends the identical header.
TEST_F(HttpClient, CookiesAreStoredSentBackAndKeptInTheFile) {
    HttpFetch(request("/test/cookies"));
    Echo e = parseEcho(HttpFetch(request("/test/echo")));
    ASSERT_EQ(e.headers.count("cookie"), 1u);
    std::string sent = e.headers.find("cookie")->second;
    EXPECT_NE(sent.find("alpha=1"), std::string::npos);
    EXPECT_NE(sent.find("beta=2"), std::string::npos);

    // A new store reading the file (the next run of the program) sends them too.
    CookieStore later(cookies.file());
    HttpRequest r = request("/test/echo");
    r.cookies = &later;
    Echo again = parseEcho(HttpFetch(r));
    ASSERT_EQ(again.headers.count("cookie"), 1u);
    EXPECT_EQ(again.headers.find("cookie")->second, sent);

    // Cookies belong to their host.
    HttpRequest other = request("/test/echo");
    other.url = url("/test/echo", "kanshuzhan.localhost");
    EXPECT_EQ(parseEcho(HttpFetch(other)).headers.count("cookie"), 0u);
}

// Headers longer than 1024 bytes come back whole, from the status line to the final blank line,
// and the cookie set inside that block is still stored.
TEST_F(HttpClient, AHeaderBlockOver1024BytesIsReturnedWholeWithItsCookies) {
    std::string headers;
    std::string body = HttpFetch(request("/test/big-headers"), &headers);
    EXPECT_FALSE(body.empty());
    EXPECT_GT(headers.size(), 1024u);
    EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(headers.substr(headers.size() - 4), "\r\n\r\n");
    Echo e = parseEcho(HttpFetch(request("/test/echo")));
    ASSERT_EQ(e.headers.count("cookie"), 1u);
    EXPECT_NE(e.headers.find("cookie")->second.find("gamma=3"), std::string::npos);
}

// An error status still yields its page. Redirects are followed up to 10 hops and the final status
// line is reported. A redirected POST, with or without data, goes on as a GET that has no length
// or type headers.
TEST_F(HttpClient, ErrorPagesAndRedirectsGiveTheFinalBody) {
    std::string headers;
    EXPECT_EQ(HttpFetch(request("/test/status500"), &headers), "server error page");
    EXPECT_EQ(headers.rfind("HTTP/1.1 500", 0), 0u);

    EXPECT_EQ(HttpFetch(request("/test/redirect?n=3"), &headers), "redirect done");
    EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(HttpFetch(request("/test/redirect?n=10")), "redirect done");

    // A redirected post goes on as a GET, which announces no body it does not have.
    for (std::string data : {"a=1", ""}) {
        HttpRequest post = request("/test/redirect?n=2&to=/test/echo");
        post.method = "POST";
        post.postData = data;
        Echo e = parseEcho(HttpFetch(post));
        EXPECT_EQ(e.requestLine, "GET /test/echo") << data;
        EXPECT_EQ(e.headers.count("content-length"), 0u) << data;
        EXPECT_EQ(e.headers.count("content-type"), 0u) << data;
    }
}

// Credentials go out only after the server asks for them, which the echo of the Authorization
// header shows; a page that never asks receives none.
TEST_F(HttpClient, CredentialsAreSentWhenTheServerAsksForThem) {
    HttpRequest r = request("/test/auth");
    EXPECT_EQ(HttpFetch(r), "credentials needed");
    r.user = "u";
    r.password = "p";
    EXPECT_EQ(HttpFetch(r), "Authorization: Basic dTpw");

    HttpRequest unasked = request("/test/echo");
    unasked.user = "u";
    unasked.password = "p";
    EXPECT_EQ(parseEcho(HttpFetch(unasked)).headers.count("authorization"), 0u);
}

// Each failure leaves an empty body and also clears the headers out-parameter, which started as
// "stale". An 11th redirect, a 65 MB body, a silent server, a closed port and TLS spoken to a
// plain port all fail this way, while a 2 MB body arrives whole.
TEST_F(HttpClient, HostileServersEndInAnEmptyBody) {
    std::string headers = "stale";
    EXPECT_EQ(HttpFetch(request("/test/redirect?n=11"), &headers), "");
    EXPECT_EQ(headers, "");
    EXPECT_EQ(HttpFetch(request("/test/oversized?mb=65")), "");
    EXPECT_GT(HttpFetch(request("/test/oversized?mb=2")).size(), 2u * 1024 * 1024 - 1);

    HttpRequest silent = request("/test/silent");
    silent.timeoutSeconds = 1;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpFetch(silent), "");
    // The 10 s bound shows that the 1 s timeout was honoured rather than some longer default.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    HttpRequest closed = request("/");
    closed.url = "http://127.0.0.1:1/";
    EXPECT_FALSE(PerformHttpRequest(closed).completed);
    HttpRequest tlsOnPlainPort = request("/test/echo");
    tlsOnPlainPort.url = "https://rdzw.localhost:" + std::to_string(site.port()) + "/test/echo";
    EXPECT_EQ(HttpFetch(tlsOnPlainPort), "");
}

// Each failure is named by its own HttpError. completed is true exactly when the error is None,
// and a failed request leaves both the body and the headers empty.
TEST_F(HttpClient, AFailureNamesItsReason) {
    auto with = [this](const std::string& path, auto change) {
        HttpRequest r = request(path);
        change(r);
        return r;
    };
    // The flag is already set before the request starts, so the client must notice it while it
    // waits on the 5 s delay.
    const std::atomic<bool> cancelled{true};
    struct Case {
        const char* name;
        HttpRequest request;
        HttpError error;
    } cases[] = {
        {"a page", request("/test/echo"), HttpError::None},
        {"an error status is an answer", request("/test/status500"), HttpError::None},
        {"a method other than GET or POST",
         with("/test/echo", [](HttpRequest& r) { r.method = "PUT"; }), HttpError::BadMethod},
        {"a closed port", with("/", [](HttpRequest& r) { r.url = "http://127.0.0.1:1/"; }),
         HttpError::Refused},
        {"a name that does not resolve",
         with("/", [](HttpRequest& r) { r.url = "http://no-such-host.invalid/"; }),
         HttpError::HostNotFound},
        {"a proxy whose name does not resolve",
         with("/test/echo", [](HttpRequest& r) { r.proxy = "no-such-proxy.invalid:8080"; }),
         HttpError::HostNotFound},
        {"a server that never answers",
         with("/test/silent", [](HttpRequest& r) { r.timeoutSeconds = 1; }), HttpError::TimedOut},
        {"a body over the limit", request("/test/oversized?mb=65"), HttpError::TooLarge},
        {"a body under the limit", request("/test/oversized?mb=2"), HttpError::None},
        {"one redirect too many", request("/test/redirect?n=11"), HttpError::TooManyRedirects},
        {"TLS on a plain port",
         with("/",
              [this](HttpRequest& r) {
                  r.url = "https://rdzw.localhost:" + std::to_string(site.port()) + "/test/echo";
              }),
         HttpError::Tls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResult r = PerformHttpRequest(c.request);
        EXPECT_EQ(r.error, c.error) << HttpErrorText(r.error);
        EXPECT_EQ(r.completed, c.error == HttpError::None);
        if (!r.completed) {
            EXPECT_EQ(r.body, "");
            EXPECT_EQ(r.headers, "");
        }
    }

    // A cancelled request says so, not that it timed out.
    auto started = std::chrono::steady_clock::now();
    HttpResult stopped = PerformHttpRequest(request("/test/delay?ms=5000"), &cancelled);
    EXPECT_EQ(stopped.error, HttpError::Cancelled) << HttpErrorText(stopped.error);
    // Returning well under the 5 s delay shows that the cancellation stopped the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// FetchPage returns the text of an error page with no error, and a refused connection with empty
// text.
TEST_F(HttpClient, FetchPageGivesTheTextOrTheReason) {
    HttpRequest page = request("/test/status500");
    FetchPageResult answered = FetchPage(page.url);
    EXPECT_EQ(answered.error, HttpError::None);
    EXPECT_EQ(answered.text, "server error page");

    FetchPageResult refused = FetchPage("http://127.0.0.1:1/");
    EXPECT_EQ(refused.error, HttpError::Refused);
    EXPECT_EQ(refused.text, "");
}

} // namespace
