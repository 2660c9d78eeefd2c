#include "app/main_window.h"
#include "platform/paths.h"
#include "ui/shared_style_ui.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lanxi::ConfigurePaths(lanxi::TakePathOverrides(args));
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
    // A file or an address given on the command line (the desktop's "open with").
    if (!args.empty()) {
        const QString given = QString::fromLocal8Bit(args.front().c_str());
        QTimer::singleShot(0, &window, [&window, given] { window.OpenGiven(given); });
    }
    return app.exec();
}
