/*
 * Tests the update check, the announcement and the category browser of the main window against a
 * demo site that the fixture starts on loopback. MakerPages::start builds the site with an
 * announced version, a download mode and a forced flag, points the rules and LANXI_MAKER_SITE at
 * its port, and then opens the window. hooks() counts install and end-program calls instead of
 * acting on them. Each test scripts the dialog answers, calls into the window, and checks the
 * recorded dialogs, the counters and the window's visibility.
 */
#include "discover/category_window.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "tools/demo_site/demo_site.h"
#include "ui/part_status_bar.h"
#include "update/update_check.h"
#include "update/update_ui.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace lanxi;

namespace {

// The maker's pages on a demo site of the test's own.
class MakerPages : public test::MainWindowFixture {
protected:
    // The default mode "打开网页" leads to a browser dialog in these tests, and "下载文件" leads to the
    // install hook.
    void start(const std::string& announcedVersion, const std::string& mode = "打开网页",
               bool forced = false) {
        demo::DemoOptions options;
        options.announcedVersion = announcedVersion;
        options.downloadMode = mode;
        options.forcedUpdate = forced;
        site = std::make_unique<demo::DemoSite>(options);
        ASSERT_TRUE(site->start(0));
        // The rules and the maker address both take the site's port, so every request in the test
        // reaches this site.
        test::PointRulesAtPort(site->port());
        const std::string maker = "http://lanxi.localhost:" + std::to_string(site->port()) + "/";
        // The address is set before open(), so anything that reads it while the window opens
        // already sees this site's port.
        setenv("LANXI_MAKER_SITE", maker.c_str(), 1);
        open();
    }
    // After each test the variable points at port 1 on loopback, so nothing later reaches this
    // fixture's site, which is destroyed along with it.
    void TearDown() override { setenv("LANXI_MAKER_SITE", "http://127.0.0.1:1/", 1); }

    UpdateHooks hooks() {
        UpdateHooks h;
        // The install always reports failure, which lets the forced-update test see the program go
        // on with ends still at 0.
        h.install = [this](const UpdateInfo&) {
            ++installs;
            return false;
        };
        // Counted rather than acted on, so the test process keeps running.
        h.endProgram = [this] { ++ends; };
        return h;
    }

    std::unique_ptr<demo::DemoSite> site;
    int installs = 0;
    int ends = 0;
};

TEST_F(MakerPages, TheAnnouncementAppendsItsLinesAndSetsTheStatus) {
    start("2.41");
    // The text before the fetch is kept so that only what was appended is checked.
    const QString before = ui().编辑框2->toPlainText();
    // The button is disabled first so the test can see FetchAnnouncement enable it again.
    ui().读取->setEnabled(false);
    FetchAnnouncement(reader());
    const QString after = ui().编辑框2->toPlainText();
    ASSERT_TRUE(after.startsWith(before));
    // Two appended lines "\nA\nB" split into "", "A" and "B", hence three pieces with an empty
    // first one.
    const QStringList added = after.mid(before.size()).split(u'\n');
    ASSERT_EQ(added.size(), 3); // each line comes after a line break
    EXPECT_TRUE(added[0].isEmpty());
    EXPECT_FALSE(added[1].isEmpty());
    EXPECT_FALSE(ui().状态条1->partText(0).isEmpty());
    EXPECT_TRUE(ui().读取->isEnabled());
    EXPECT_EQ(ui().编辑框2->textCursor().position(), 0); // the view stays at the top
}

TEST_F(MakerPages, AReportedCheckSaysWhenTheProgramIsUpToDate) {
    start("2.41");
    // With an empty title the check is reported, so an up-to-date result shows its message.
    CheckForUpdate(&window(), QString(), hooks());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("你的是最新版本，无需更新！"));
    dialogs.shown.clear();
    // With the window title passed, an up-to-date result shows no dialog.
    CheckForUpdate(&window(), window().windowTitle(), hooks()); // silent
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(window().isVisible());
}

TEST_F(MakerPages, ANewerVersionAsksAndTheReaderComesBack) {
    // Announcing 2.5 counts as newer than the running 2.41, as the dialog text below confirms.
    start("2.5");
    // The answer to the first yes/no question is No.
    dialogs.confirmAnswers = {false};
    CheckForUpdate(&window(), window().windowTitle(), hooks());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("yesno"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("发现新版：是否下载最新版？"));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        QStringLiteral("当前版本：2.41\n最新版本：2.5\n更新内容：\n")));
    EXPECT_TRUE(window().isVisible()); // No: shown again

    // Yes: the demo asks for its page to be opened; the reader does not stay hidden.
    dialogs.shown.clear();
    dialogs.confirmAnswers = {true};
    // With Yes, shown[0] is the question and shown[1] is the browser request.
    CheckForUpdate(&window(), QString(), hooks());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, QStringLiteral("browser"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(ends, 0);
}

TEST_F(MakerPages, AForcedUpdateAsksNothingAndTheReaderComesBackWhenNothingInstalled) {
    start("2.5", "打开网页", true);
    CheckForUpdate(&window(), window().windowTitle(), hooks());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("browser")); // no question first
    EXPECT_TRUE(window().isVisible());

    // The first site is destroyed before start() creates the next, so the two never run at the
    // same time.
    site.reset();
    dialogs.shown.clear();
    start("2.5", "下载文件", true);
    CheckForUpdate(&window(), window().windowTitle(), hooks());
    EXPECT_TRUE(dialogs.shown.empty());
    // With the download mode the forced update goes straight to the install hook, exactly once.
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(ends, 0); // the install did not go through: the program goes on
    EXPECT_TRUE(window().isVisible());
}

TEST_F(MakerPages, TheCategoryBrowserOpensFromTheReaderAndComesBackTheSame) {
    start("2.41");
    // Finds the first top-level CategoryWindow. The null is cast so that both returns give the
    // lambda the same type.
    auto categories = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CategoryWindow*>(top)) {
                return found;
            }
        }
        return static_cast<CategoryWindow*>(nullptr);
    };
    EXPECT_EQ(categories(), nullptr);
    window().findChild<QPushButton*>(QStringLiteral("分类按钮"))->click();
    CategoryWindow* first = categories();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->close();
    // Closing only hides the window: the menu action below brings back the same object.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(window().isVisible());
    window().findChild<QAction*>(QStringLiteral("菜单查看分类"))->trigger();
    EXPECT_EQ(categories(), first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace
