/*
 * These tests check `DownloadToFile` and the text helpers of the download window. Each fixture
 * test starts a local `DemoSite`, which announces version 2.5 with the download-file mode. The
 * tests fetch from it into a file under a `TempHome`. A good download must give the same bytes as
 * `DemoUpdateArchive`, with progress counting them. Each kind of failure must report its
 * `HttpError` and leave no file behind. The text tests trace the percent, size and rate strings
 * from fixed numbers.
 */
#include "update/update_download.h"

#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_archive.h"
#include "tools/demo_site/demo_site.h"

#include <gtest/gtest.h>

using namespace lanxi;

namespace {

class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override {
        demo::DemoOptions options;
        options.announcedVersion = "2.5";
        options.downloadMode = "下载文件";
        site = std::make_unique<demo::DemoSite>(options);
        // An `ASSERT` that fails in `SetUp` stops the test before any download is tried against a
        // site that is not running.
        ASSERT_TRUE(site->start());
    }
    // The host is `lanxi.localhost`, with the port taken from the running site.
    std::string url(const std::string& path) {
        return "http://lanxi.localhost:" + std::to_string(site->port()) + path;
    }
    test::TempHome home;
    std::filesystem::path file = home.root() / "update.zip";
    std::unique_ptr<demo::DemoSite> site;
};

TEST_F(UpdateDownload, TheArchiveLandsInTheFileWithItsSizeCounted) {
    DownloadProgress progress;
    const DownloadResult r = DownloadToFile(url("/update.zip"), file, progress);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.status, 200);
    const std::string archive = demo::DemoUpdateArchive("2.5");
    EXPECT_EQ(test::ReadBytes(file), archive);
    // Both `received` and `total` equal the archive's size, so the total is known from the
    // response, not only counted at the end.
    EXPECT_EQ(progress.received, static_cast<std::int64_t>(archive.size()));
    EXPECT_EQ(progress.total, static_cast<std::int64_t>(archive.size()));
}

TEST_F(UpdateDownload, AFailedDownloadLeavesNoFile) {
    // The flag is already true when the call starts, so the cancelled case checks cancellation
    // against a URL without waiting for a real response.
    std::atomic<bool> cancelled{true};
    struct Case {
        const char* what;
        std::string url;
        const std::atomic<bool>* cancel;
        HttpError error;
    } cases[] = {
        {"error status", url("/test/status500"), nullptr, HttpError::Other},
        {"over 64 MiB", url("/test/oversized?mb=65"), nullptr, HttpError::TooLarge},
        {"nobody listening", "http://127.0.0.1:1/update.zip", nullptr, HttpError::Refused},
        {"cancelled", url("/test/silent"), &cancelled, HttpError::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stale file is written first, so the later `exists` check shows that a failed download
        // removes the file, not merely that it never made one.
        test::WriteBytes(file, "stale");
        DownloadProgress progress;
        const DownloadResult r = DownloadToFile(c.url, file, progress, c.cancel);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.error, c.error) << HttpErrorText(r.error);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(UpdateDownloadTexts, WhatTheDownloadWindowShows) {
    const std::string tag = Utf8ToGbk("正在下载...已完成：");
    struct Case {
        std::int64_t received, total;
        const char* percent;
        const char* downloaded;
    } cases[] = {
        {0, 0, "正在下载...已完成：0%", "已经下载：0KB(文件总大小：0KB)"},
        {700, 0, "正在下载...已完成：0%", "已经下载：1KB(文件总大小：0KB)"},
        {379, 1000, "正在下载...已完成：37%", "已经下载：0KB(文件总大小：1KB)"},
        {1535, 10240, "正在下载...已完成：14%", "已经下载：1KB(文件总大小：10KB)"},
        {10240, 10240, "正在下载...已完成：100%", "已经下载：10KB(文件总大小：10KB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(GbkToUtf8(DownloadPercentText(tag, c.received, c.total)), c.percent);
        EXPECT_EQ(GbkToUtf8(DownloadedText(c.received, c.total)), c.downloaded);
    }
    // 5.6 KB/s rounds to 6. The expected text ends with a space.
    EXPECT_EQ(GbkToUtf8(DownloadRateText(5.6 * 1024)), "下载速度：6KB/s ");
}

} // namespace
