// Window tests need one QApplication for the whole run; the platform is chosen by the
// environment (offscreen under ctest).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The windows' start-up timer asks the maker's site for news: nobody answers here, so
    // no test sees an announcement or an update it did not ask for.
    if (qEnvironmentVariableIsEmpty("LANXI_MAKER_SITE")) {
        qputenv("LANXI_MAKER_SITE", "http://127.0.0.1:1/");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
