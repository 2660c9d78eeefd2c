#pragma once
// The local demo sites: both novel sites of the default rule files and the maker's pages,
// served on loopback from one port and told apart by the Host header (rdzw.localhost,
// kanshuzhan.localhost, lanxi.localhost). Pages are GBK and shaped as the default rules
// expect; /test/ on any host misbehaves on request. docs/demo_site.md lists the addresses.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace lanxi::demo {

struct DemoOptions {
    std::string announcedVersion = "2.41"; // the version the update-information page names
    // How long both novel sites hold back a book's information page, as a slow site would;
    // every other page comes at once. stop() cuts a wait short.
    std::chrono::milliseconds bookPageDelay{0};
    // The same for a chapter page of either novel site.
    std::chrono::milliseconds chapterPageDelay{0};
    // 下载方式= of the update page: "打开网页" (the download page) or "下载文件" (the signed
    // archive /update.zip, offered only with a version newer than the program's). UTF-8.
    std::string downloadMode = "打开网页";
    bool forcedUpdate = false; // 强制更新=是: installed without asking
};

class DemoSite {
public:
    explicit DemoSite(DemoOptions options = {});
    ~DemoSite(); // stops
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and serves on a thread of its own.
    // False when the port cannot be had or the site is already running.
    bool start(int port = 0);
    // The port listened on; 0 when not running.
    int port() const;
    // Stops serving and returns promptly, also while requests are being held open.
    void stop();
    // How many requests have come for `path` on `host` since the site was made (any case;
    // the path without its query, as the pages read it).
    int requestCount(std::string_view host, std::string_view path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lanxi::demo
