#pragma once
// The updater's download engine: one GET of the archive into a file, on the calling thread,
// with the HTTP client's bounds. Its counters are atomics, so a window thread can poll them
// while another thread downloads.
#include "net/http_client.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lanxi {

struct DownloadProgress {
    std::atomic<std::int64_t> received{0}; // bytes written to the file so far
    std::atomic<std::int64_t> total{0};    // the announced size; 0 while not known
};

struct DownloadResult {
    bool completed = false;
    HttpError error = HttpError::None; // None exactly when completed
    long status = 0;                   // the final HTTP status, when one came
};

// Downloads `url` (GBK, escaped as the HTTP client escapes addresses) into `file`, replacing
// it. Bounds as HttpFetch: http and https only, 10 redirects, 15 s to connect, 64 MiB; a
// transfer that stalls for the default time-out (90 s) fails, and setting `cancel` ends it.
// A status of 400 or more is a failure (an error page is no archive). A failed download
// removes the file.
DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& file,
                              DownloadProgress& progress,
                              const std::atomic<bool>* cancel = nullptr);

// The download window's texts (GBK) for `received` of `total` bytes, total 0 while not known:
// "正在下载...已完成：37%" (the tag, the percent truncated), "已经下载：12KB(文件总大小：100KB)"
// (KB rounded), and "下载速度：5KB/s ".
std::string DownloadPercentText(std::string_view tag, std::int64_t received, std::int64_t total);
std::string DownloadedText(std::int64_t received, std::int64_t total);
std::string DownloadRateText(double bytesPerSecond);

} // namespace lanxi
