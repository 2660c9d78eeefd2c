/*
 * Downloads one URL into a file with libcurl's easy interface. The body streams through onBody
 * straight to a file descriptor, and the counts are published through the shared DownloadProgress
 * atomics. DownloadToFile zeroes the counters, opens the file, sets the transfer's bounds and
 * callbacks, and runs the transfer on the calling thread. The Transfer record carries the
 * descriptor, the counters, the cancel flag and the two failure flags the callbacks raise. On
 * failure the file is removed and the error is never None. The text helpers turn counts into the
 * download window's GBK lines.
 */
#include "update/update_download.h"

#include "net/curl_global.h"
#include "net/url.h"
#include "text/gbk_convert.h"

#include <curl/curl.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lanxi {

namespace {

// Both callbacks share this record through curl's user pointers. Its two flags tell DownloadToFile
// why curl stopped, because a write callback returning 0 shows to curl only as a write error.
struct Transfer {
    int fd = -1;
    DownloadProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const auto received = static_cast<size_t>(t->progress->received.load());
    // The cap is checked here on the bytes actually received, beside curl's own size option. A
    // chunk that would pass the cap is refused whole, and returning less than n makes curl abort
    // the transfer.
    if (received + n > kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    // write() may take fewer bytes than asked, so the loop runs until the whole chunk is out. An
    // interrupted call is retried, while an error or a zero write marks writeFailed.
    for (size_t done = 0; done < n;) {
        const ssize_t wrote = ::write(t->fd, data + done, n - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            t->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(wrote);
    }
    // Bytes are counted only after the whole chunk is written, so received never runs ahead of the
    // file.
    t->progress->received += static_cast<std::int64_t>(n);
    return n;
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Curl reports 0 while the length is unknown; the last known total is kept rather than reset.
    if (downloadTotal > 0) {
        t->progress->total = static_cast<std::int64_t>(downloadTotal);
    }
    // A non-zero return makes curl abort the transfer. This is how setting cancel ends a download,
    // checked on each progress call.
    return t->cancel && t->cancel->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

} // namespace

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& file,
                              DownloadProgress& progress, const std::atomic<bool>* cancel) {
    DownloadResult result;
    progress.received = 0;
    progress.total = 0;
    EnsureCurlInitialised();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.error = HttpError::Other;
        return result;
    }
    Transfer t;
    t.progress = &progress;
    t.cancel = cancel;
    // O_NOFOLLOW refuses a symbolic link at the file's own name, and O_TRUNC drops an older file's
    // contents.
    t.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (t.fd < 0) {
        result.error = HttpError::Other;
        return result;
    }
    CURL* h = handle.get();
    // The GBK address is escaped the way the HTTP client escapes addresses before curl sees it.
    const std::string address = RequestAddress(url);
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    // No bound on the whole download (the user may wait for a slow one), but a stalled one ends.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kDefaultTimeoutSeconds));
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // environment proxies stay out, as for pages
    // With FAILONERROR, a status of 400 or more ends the transfer as an error, so an error page is
    // never kept as the archive.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // Curl makes no progress calls unless NOPROGRESS is cleared, and without them cancel would
    // never be seen.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    const CURLcode code = curl_easy_perform(h);
    // The status is read whatever the outcome, and it stays 0 when no response came.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // The result of close() counts too, because a write error can first be reported at close.
    const bool closed = ::close(t.fd) == 0;
    if (code == CURLE_OK && !t.writeFailed && closed) {
        result.completed = true;
        return result;
    }
    // A write failure, or a failed close after a good transfer, is Other. Otherwise curl's code is
    // mapped, with tooLarge telling a refused oversize body apart from other aborts.
    result.error = t.writeFailed || (code == CURLE_OK && !closed) ? HttpError::Other
                                                                  : HttpErrorOf(code, t.tooLarge);
    // If the mapping yields None for a failed transfer, Other is used instead, so that error is
    // None only when the download completed.
    if (result.error == HttpError::None) {
        result.error = HttpError::Other;
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return result;
}

std::string DownloadPercentText(std::string_view tag, std::int64_t received, std::int64_t total) {
    using namespace literals;
    if (total <= 0) {
        return "正在下载...已完成：0%"_gbk;
    }
    // The percent is truncated: 37 of 100 gives 37, and 999 of 1000 gives 99. The zero-total
    // branch above returns a fixed text without the tag.
    return std::string(tag) + std::to_string(received * 100 / total) + "%";
}

std::string DownloadedText(std::int64_t received, std::int64_t total) {
    using namespace literals;
    // Kilobytes are rounded half away from zero: 12800 bytes is 12.5 KB and shows as 13.
    return "已经下载："_gbk + std::to_string(std::llround(static_cast<double>(received) / 1024)) +
           "KB(文件总大小："_gbk + std::to_string(std::llround(static_cast<double>(total) / 1024)) +
           "KB)";
}

std::string DownloadRateText(double bytesPerSecond) {
    using namespace literals;
    // The rate is rounded the same way, and the trailing space is part of the text.
    return "下载速度："_gbk + std::to_string(std::llround(bytesPerSecond / 1024)) + "KB/s ";
}

} // namespace lanxi
