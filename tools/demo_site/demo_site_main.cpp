// lanxi-demo-site: serves the local demo sites until SIGINT or SIGTERM.
#include "tools/demo_site/demo_site.h"

#include <charconv>
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr int kDefaultPort = 8733;

const char* const kUsage = "usage: lanxi-demo-site [--port N] [--announce-version V] "
                           "[--download-mode 打开网页|下载文件]\n";

struct Arguments {
    int port = kDefaultPort;
    // The defaults come from DemoOptions, so the tool announces the same version and mode as the
    // library unless told otherwise.
    std::string announcedVersion = lanxi::demo::DemoOptions{}.announcedVersion;
    std::string downloadMode = lanxi::demo::DemoOptions{}.downloadMode;
};

bool ParsePort(std::string_view text, int& port) {
    // The whole text must be digits in the range 0 to 65535. "80x" and "70000" fail; "0" passes
    // and lets start() pick a free port.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

bool ParseArguments(int argc, char** argv, Arguments& out) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Every option takes a value, so an option in last place with nothing after it is an
        // error. A repeated option keeps its last value.
        if (i + 1 >= argc) {
            return false;
        }
        std::string_view value = argv[++i];
        if (a == "--port") {
            if (!ParsePort(value, out.port)) {
                return false;
            }
        } else if (a == "--announce-version") {
            out.announcedVersion = value;
        } else if (a == "--download-mode") {
            out.downloadMode = value;
        } else {
            return false;
        }
    }
    return true;
}

// Blocks the stop signals in every thread (the server's threads inherit the mask) and
// waits for one of them here.
void WaitForStopSignal(sigset_t& signals) {
    int received = 0;
    // Returns on SIGINT or SIGTERM; which of the two arrived is not used.
    sigwait(&signals, &received);
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!ParseArguments(argc, argv, args)) {
        std::cerr << kUsage;
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the site starts its threads, so they inherit the mask and a stop signal is
    // taken only by sigwait instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    lanxi::demo::DemoOptions options;
    options.announcedVersion = args.announcedVersion;
    options.downloadMode = args.downloadMode;
    lanxi::demo::DemoSite site(options);
    if (!site.start(args.port)) {
        std::cerr << "lanxi-demo-site: cannot listen on 127.0.0.1:" << args.port << "\n";
        return 1;
    }
    // site.port() gives the port actually bound, which differs from args.port when that was 0.
    std::cout << "lanxi-demo-site listening on http://127.0.0.1:" << site.port()
              << " (hosts rdzw.localhost, kanshuzhan.localhost, lanxi.localhost)" << std::endl;
    WaitForStopSignal(signals);
    site.stop();
    return 0;
}
