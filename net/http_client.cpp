/*
 * Performs one HTTP GET or POST through libcurl and returns the body, the final response's
 * headers, the status and an error category. PrepareRequestHeaders composes the header block,
 * adding Accept, Referer and Accept-Language when the caller's extra headers lack them. headerList
 * turns that block into libcurl's list, and PerformHttpRequest configures a fresh easy handle,
 * hooks the Transfer callbacks, runs it and saves cookies if any were set. A request with a cancel
 * flag gets a progress callback instead of an overall timeout. HttpFetch, FetchPage and
 * FetchPageText are thin wrappers over PerformHttpRequest.
 */
#include "net/http_client.h"

#include "net/cookie_store.h"
#include "net/curl_global.h"
#include "net/url.h"
#include "text/gbk_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace lanxi {
namespace {

constexpr const char* kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

// State the three callbacks share through their user pointer; it lives on PerformHttpRequest's
// stack and is read only after the handle is cleaned up.
struct Transfer {
    std::string body;
    std::string headers;
    bool sawSetCookie = false;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The check comes before appending, so the body never grows past kMaxBodyBytes; e.g. 10 bytes
    // short of the limit, a 16-byte chunk is refused.
    if (t->body.size() + n > kMaxBodyBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer: a body this large is not a page
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->headers.clear(); // a redirect or 1xx: keep only the final response's block
    }
    t->headers.append(line);
    // Only a Set-Cookie at the very start of the header line counts, the position the search
    // begins from.
    if (gbk::find(line, "Set-Cookie:", 1, true) == 1) {
        t->sawSetCookie = true;
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which HttpErrorOf
    // reports as Cancelled; the flag is polled at each progress call.
    return t->cancel && t->cancel->load() ? 1 : 0;
}

// Only spaces are removed, while isBlank below also treats tabs as blank and counts an empty
// string as blank.
std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

// The composed block as libcurl's list. A post with data leaves the type and length composed
// for it to libcurl: it sends the same values and, unlike fixed headers, drops them when a
// redirect turns the post into a GET.
std::unique_ptr<curl_slist, SlistDeleter> headerList(const PreparedHeaders& prepared,
                                                     bool hasData) {
    // With post data, the block is cut at postHeadersAt, so the Content-Type and Content-Length
    // lines added for the data are left out.
    const std::string_view lines =
        hasData ? std::string_view(prepared.block).substr(0, prepared.postHeadersAt)
                : std::string_view(prepared.block);
    curl_slist* list = nullptr;
    // Splitting on LF and dropping a trailing CR accepts both CRLF and bare LF lines; empty
    // pieces, such as the one after the final CRLF, are skipped.
    for (const std::string& piece : gbk::split(lines, "\n")) {
        std::string line = piece;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            list = curl_slist_append(list, line.c_str());
        }
    }
    if (prepared.isPost && !hasData && !prepared.namesType) {
        // A post without data names no type; libcurl still sends "Content-Length: 0", as HTTP
        // servers require of a post.
        list = curl_slist_append(list, "Content-Type:");
    }
    // No "Expect: 100-continue" round trip for larger posts.
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, SlistDeleter>(list);
}

// The texts below name these limits.
static_assert(kMaxRedirects == 10);
static_assert(kMaxBodyBytes == 64u * 1024 * 1024);

} // namespace

// Other falls through to the generic text after the switch.
std::string_view HttpErrorText(HttpError error) {
    switch (error) {
    case HttpError::None:
        return "no error";
    case HttpError::BadMethod:
        return "a method other than GET or POST";
    case HttpError::HostNotFound:
        return "host not found";
    case HttpError::Refused:
        return "connection refused";
    case HttpError::TimedOut:
        return "timed out";
    case HttpError::Tls:
        return "the secure connection (TLS) failed";
    case HttpError::TooManyRedirects:
        return "more than 10 redirects";
    case HttpError::TooLarge:
        return "a body over 64 MiB";
    case HttpError::Cancelled:
        return "cancelled";
    case HttpError::Other:
        break;
    }
    return "no usable answer";
}

// Zero or negative means the default; positive values are capped at kMaxTimeoutSeconds.
int EffectiveTimeoutSeconds(int timeoutSeconds) {
    return timeoutSeconds > 0 ? std::min(timeoutSeconds, kMaxTimeoutSeconds)
                              : kDefaultTimeoutSeconds;
}

PreparedHeaders PrepareRequestHeaders(const HttpRequest& r) {
    PreparedHeaders p;
    // The method is matched case-insensitively through upper(), and an empty method is accepted
    // and sent as GET.
    const std::string method = gbk::upper(r.method);
    if (!method.empty() && method != "GET" && method != "POST") {
        // Any other method leaves accepted false, which PerformHttpRequest reports as BadMethod
        // before touching libcurl.
        return p;
    }
    p.accepted = true;
    p.isPost = method == "POST";
    std::string block = r.extraHeaders;
    // The caller's lines win: a default is appended only when its name, colon and space appear
    // nowhere in the block.
    auto addIfAbsent = [&block](std::string_view name, const std::string& line) {
        if (gbk::find(block, name, 1, true) == gbk::kNotFound) {
            block += line;
        }
    };
    addIfAbsent("Accept: ", kDefaultAccept);
    // A line break inside an address cut from a page must not start a header of its own.
    std::string referer = r.url;
    std::erase_if(referer, [](char c) { return c == '\r' || c == '\n'; });
    addIfAbsent("Referer: ", "Referer: " + referer + "\r\n");
    addIfAbsent("Accept-Language: ", "Accept-Language: zh-cn\r\n");
    // Checked before the post lines are added, so it records only a Content-Type the caller
    // supplied; headerList uses it to blank the type of an empty post.
    p.namesType = gbk::find(block, "Content-Type: ", 1, true) != gbk::kNotFound;
    // Taken after the defaults, so the post lines are exactly the tail that headerList can cut
    // off.
    p.postHeadersAt = block.size();
    if (p.isPost && !r.postData.empty()) {
        addIfAbsent("Content-Type: ", "Content-Type: application/x-www-form-urlencoded\r\n");
        // The length counts the bytes of postData, e.g. "a=1&b=2" gives 7.
        block += "Content-Length: " + std::to_string(r.postData.size()) + "\r\n";
    }
    p.block = std::move(block);
    return p;
}

HttpResult PerformHttpRequest(const HttpRequest& request, const std::atomic<bool>* cancel) {
    HttpResult result;
    PreparedHeaders prepared = PrepareRequestHeaders(request);
    if (!prepared.accepted) {
        result.error = HttpError::BadMethod;
        return result;
    }
    EnsureCurlInitialised();
    // A fresh easy handle per request; the unique_ptr cleans it up on every early return.
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.error = HttpError::Other;
        return result;
    }
    CURL* h = handle.get();
    Transfer transfer;
    transfer.cancel = cancel;
    const std::string url = RequestAddress(request.url);
    auto headers = headerList(prepared, !request.postData.empty());
    // A request without a cookie store of its own uses the shared store.
    CookieStore& cookies = request.cookies ? *request.cookies : SharedCookieStore();

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Keeps libcurl from using signals, as requests may run on threads other than the main one.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are allowed, for the first address and for every redirect target.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    // With a cancel flag there is no overall time limit, only the connect timeout; the transfer
    // ends by completion, error or cancellation.
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    } else {
        curl_easy_setopt(h, CURLOPT_TIMEOUT,
                         static_cast<long>(EffectiveTimeoutSeconds(request.timeoutSeconds)));
    }
    // The proxy serves plain HTTP only; an empty proxy also keeps environment proxies out.
    const std::string proxy = withoutBlanks(request.proxy);
    const bool useProxy = !proxy.empty() && !IsHttpsUrl(request.url);
    const std::string proxyUrl = useProxy ? "http://" + proxy : std::string();
    curl_easy_setopt(h, CURLOPT_PROXY, proxyUrl.c_str());
    if (!isBlank(request.user)) {
        // Offering two schemes makes libcurl wait for the server's challenge, so credentials
        // go out only when asked for, not with every request in the clear.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        curl_easy_setopt(h, CURLOPT_USERNAME, request.user.c_str());
    }
    if (!isBlank(request.password)) {
        curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (prepared.isPost) {
        // A real post (not a custom method), so a 301/302/303 continues as a GET as browsers do.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postData.size()));
        // libcurl reads this data in place without copying it, so request.postData must stay
        // unchanged until curl_easy_perform returns.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.postData.data());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    cookies.attach(h);

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    // The status is read even after a failure, but it is returned only when the transfer
    // completed.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The handle is cleaned up before cookies are saved, and cookies are saved whenever a
    // Set-Cookie arrived, even if the transfer then failed.
    handle.reset();
    if (transfer.sawSetCookie) {
        cookies.save();
    }
    // A failed transfer leaves completed false, status 0 and an empty body, even if part of the
    // body had arrived.
    if (code != CURLE_OK) {
        result.error = HttpErrorOf(code, transfer.tooLarge);
        return result;
    }
    // Completed only means libcurl finished; an HTTP error status such as 404 still comes back
    // completed, with its body.
    result.completed = true;
    result.status = static_cast<int>(status);
    result.body = std::move(transfer.body);
    result.headers = std::move(transfer.headers);
    return result;
}

std::string HttpFetch(const HttpRequest& request, std::string* headersOut) {
    // The error is dropped here: a failed request gives an empty body and empty headers.
    HttpResult r = PerformHttpRequest(request);
    if (headersOut) {
        *headersOut = std::move(r.headers);
    }
    return std::move(r.body);
}

FetchPageResult FetchPage(std::string_view url) {
    HttpRequest request;
    request.url = std::string(url);
    HttpResult r = PerformHttpRequest(request);
    // The body goes through gbk::untilNul before it is returned, and the error is passed on
    // unchanged.
    return {std::string(gbk::untilNul(r.body)), r.error};
}

std::string FetchPageText(std::string_view url) {
    // Only the text is kept, so a failed fetch looks the same as an empty page.
    return FetchPage(url).text;
}

} // namespace lanxi
