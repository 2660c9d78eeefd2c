// The updater library's one export, 更新程序, under its own (UTF-8) name. The program loads
// the library with dlopen and calls it; see update/updater_loader.h.
#include "update/updater/download_window.h"

#include <QApplication>

#include <memory>
#include <system_error>

namespace {

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

} // namespace

// address (GBK), archive and program (file names as the file system has them), and beyond
// the three of the old library the archive's signature (base64) and the public key (PEM) it
// must verify under. Returns when the download window has closed: 1 when the unpacker was
// started (the program is to end now), 0 otherwise.
extern "C" __attribute__((visibility("default"))) int
更新程序(const char* address, const char* archive, const char* program, const char* signature,
         const char* publicKeyPem) {
    lanxi::UpdaterArguments arguments{text(address), text(archive), text(program), text(signature),
                                      text(publicKeyPem)};
    if (arguments.archive.is_relative()) {
        std::error_code ec;
        arguments.archive = std::filesystem::current_path(ec) / arguments.archive;
    }
    // The window needs a widget application; a caller without one gets one for the call.
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "update.dll";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return 0;
    }
    lanxi::DownloadWindow window(std::move(arguments));
    return window.Run() ? 1 : 0;
}
