#include "app/main_window.h"
#include "platform/paths.h"
#include "ui/shared_style_ui.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// A file or an address given on the command line (the desktop's "open with"): the first
// word that is no option. A file is made absolute now, before start-up changes the working
// folder.
std::optional<std::string> OpenedOnTheCommandLine(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.empty() || a == "--" || a.front() == '-') {
            continue; // Qt's own options (-style ...) and the end of options
        }
        if (a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0) {
            return a;
        }
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::absolute(a, ec);
        return ec ? a : file.string();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lanxi::ConfigurePaths(lanxi::TakePathOverrides(args));
    const std::optional<std::string> given = OpenedOnTheCommandLine(args);
    // Files named without a folder (the updater's) are relative to the program directory.
    std::error_code ec;
    std::filesystem::create_directories(lanxi::ProgramDirectory(), ec);
    std::filesystem::current_path(lanxi::ProgramDirectory(), ec);

    QApplication app(argc, argv);
    // Qt's own dialog texts in Chinese too, where the translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    lanxi::CreateSharedUiStyle();
    MainWindow window;
    window.show();
    if (given) {
        const QString what = QString::fromLocal8Bit(given->c_str());
        QTimer::singleShot(0, &window, [&window, what] { window.OpenGiven(what); });
    }
    return app.exec();
}
