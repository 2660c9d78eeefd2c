/*
 * Checks the main window's start-up, how it reads and saves the settings file, the collapsing
 * directory panel, the exit question and the layout on resize. Tests write settings before opening
 * the window to feed start-up, and read them back after a confirmed close, the only point at which
 * the window writes them; values pass through GBK both ways. The fixture's reader records what the
 * window hands over: its controls, its hooks, and the panel and reading flags.
 */
#include "app/main_window.h"
#include "platform/control_text_ui.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "reader/embedded_page.h"
#include "support/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class MainWindowTest : public test::MainWindowFixture {
protected:
    // Converts section, key and value to GBK before writing, since the window reads the file in
    // GBK; a failed write stops the test.
    void writeSetting(const char* section, const char* key, const std::string& utf8Value) {
        ASSERT_TRUE(
            IniWrite(SettingsPath(), Utf8ToGbk(section), Utf8ToGbk(key), Utf8ToGbk(utf8Value)));
    }
    std::string setting(const char* section, const char* key) {
        return GbkToUtf8(IniRead(SettingsPath(), Utf8ToGbk(section), Utf8ToGbk(key), "<missing>"));
    }
};

TEST_F(MainWindowTest, EveryControlTheReaderDrivesIsHandedOver) {
    open();
    const ReaderControls& c = reader().controls;
    // Every control pointer the window hands the reader must be set, and all four hooks must be
    // present.
    const void* controls[] = {
        c.window,          c.addressBox,     c.addressLabel,    c.chapterLabel, c.readingPane,
        c.pageView,        c.statusBar,      c.readButton,      c.nextButton,   c.previousButton,
        c.bookmarkButton,  c.bookPageButton, c.directoryButton, c.panelToggle,  c.directoryTree,
        c.directoryStatus, c.openItem};
    for (size_t i = 0; i < std::size(controls); ++i) {
        EXPECT_NE(controls[i], nullptr) << "control " << i;
    }
    const ReaderHooks& h = reader().hooks;
    EXPECT_TRUE(h.saveLocalPosition && h.savedLocalPosition && h.appendLogText && h.showSubject);
}

TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
    MainWindow* w = &open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("岚溪小说阅读器 v2.41"));
    // With no settings file, the window opens at (50, 50) in its 830 × 530 design size.
    EXPECT_EQ(w->pos(), QPoint(50, 50));
    EXPECT_EQ(w->size(), QSize(830, 530));
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Base), QColor(236, 236, 236));
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(ui().颜色->colour(), QColor(0, 0, 128));
    EXPECT_EQ(ui().编辑框2->font().pointSize(), 13);
    EXPECT_EQ(ui().组合框2->currentText(), QStringLiteral("淡蓝风格"));
    EXPECT_TRUE(ui().编辑框1->text().isEmpty());
    EXPECT_TRUE(ui().树型框1->isVisible());
    EXPECT_FALSE(reader().panel.directoryCollapsed);
    // readerBusy stays true from start-up until the first chapter, so paging is blocked at first.
    EXPECT_TRUE(reader().reading.readerBusy);
    EXPECT_EQ(w->windowStyle(), 3);
    // An opacity of 245 out of 255.
    EXPECT_NEAR(w->windowOpacity(), 245.0 / 255.0, 0.01);
    // Laid out for the design size.
    EXPECT_EQ(ui().编辑框2->size(), QSize(600, 435));
    EXPECT_EQ(ui().外形框1->x(), 745);
    EXPECT_EQ(ui().状态条1->y(), 498);

    // The start page is on disk and in the hidden HTML box.
    EXPECT_EQ(test::ReadBytes(StartPagePath()), StartPageBytes());
    EXPECT_FALSE(ui().图片显示框->isVisible());
    EXPECT_TRUE(ui().图片显示框->toPlainText().contains(QStringLiteral("岚溪小说阅读器")));

    // One log line: the hotkey flag, still false.
    EXPECT_TRUE(ui().编辑框3->toPlainText().endsWith(QStringLiteral("：  假\n")));
    EXPECT_FALSE(ui().编辑框3->isVisible());
    // 按钮1 toggles the hidden log pane.
    ui().按钮1->click();
    EXPECT_TRUE(ui().编辑框3->isVisible());
    ui().按钮1->click();
    EXPECT_FALSE(ui().编辑框3->isVisible());
    // Start-up alone writes no settings.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(MainWindowTest, SavedSettingsAreApplied) {
    // Colours are stored as integers with red in the low byte, so 内容背景 255 is pure red and 文字颜色
    // 16711680 is pure blue.
    writeSetting("用户记录", "最后阅读", "http://kanshuzhan.localhost:8733/1/1.html");
    writeSetting("系统设置", "窗体风格", "2");
    writeSetting("系统设置", "内容背景", "255");
    writeSetting("系统设置", "文字颜色", "16711680");
    writeSetting("系统设置", "文字大小", "26");
    open();
    EXPECT_EQ(ui().编辑框1->text(), QStringLiteral("http://kanshuzhan.localhost:8733/1/1.html"));
    // The address box's tag holds the address as well as its text.
    EXPECT_EQ(Tag(ui().编辑框1), "http://kanshuzhan.localhost:8733/1/1.html");
    EXPECT_EQ(ui().组合框2->currentIndex(), 1);
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Base), QColor(255, 0, 0));
    // The background colour reaches the directory tree too.
    EXPECT_EQ(ui().树型框1->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(ui().编辑框2->font().pointSize(), 26);
}

TEST_F(MainWindowTest, StyleOutsideTheRangeLeavesTheListUnselected) {
    writeSetting("系统设置", "窗体风格", "7");
    MainWindow* w = &open();
    EXPECT_EQ(w->windowStyle(), 7);
    // A style outside the list still sets the window, but leaves the list with no selection, index
    // -1.
    EXPECT_EQ(ui().组合框2->currentIndex(), -1);
}

TEST_F(MainWindowTest, OnlyTheExactTrueWordCollapsesTheDirectory) {
    struct Case {
        const char* value;
        bool collapsed;
    } cases[] = {{"真", true}, {"true", false}, {"1", false}, {"假", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeSetting("系统设置", "收缩", c.value);
        // Each case reopens the window, so start-up reads the new value.
        open();
        EXPECT_EQ(reader().panel.directoryCollapsed, c.collapsed);
        EXPECT_EQ(ui().树型框1->isVisible(), !c.collapsed);
    }
}

TEST_F(MainWindowTest, CollapsingAndExpandingRestoresTheLayout) {
    open();
    auto geometries = [&] {
        return std::vector<QRect>{ui().编辑框1->geometry(),    ui().编辑框2->geometry(),
                                  ui().标签1->geometry(),      ui().标签3->geometry(),
                                  ui().图片显示框->geometry(), ui().缩放按钮->geometry()};
    };
    auto widths = [&] {
        std::vector<int> out;
        for (const QRect& r : geometries()) {
            out.push_back(r.width());
        }
        return out;
    };
    const auto widthsBefore = widths();
    ui().缩放按钮->click();
    EXPECT_TRUE(reader().panel.directoryCollapsed);
    EXPECT_FALSE(ui().树型框1->isVisible());
    // Collapsing hides the tree and widens the reading pane by 135 from 600, keeping its left edge
    // at 15.
    EXPECT_EQ(ui().编辑框2->geometry(), QRect(15, 61, 600 + 135, 435));
    EXPECT_EQ(ui().缩放按钮->text(), QStringLiteral(">"));
    ui().缩放按钮->click();
    EXPECT_FALSE(reader().panel.directoryCollapsed);
    EXPECT_TRUE(ui().树型框1->isVisible());
    EXPECT_EQ(ui().缩放按钮->text(), QStringLiteral("<"));
    // Expanding puts the reading column at left 150, so every later cycle comes back to
    // exactly the same place, and the widths are those of the start.
    EXPECT_EQ(widths(), widthsBefore);
    EXPECT_EQ(ui().编辑框2->x(), 150);
    const auto afterOneCycle = geometries();
    // A second collapse and expand return every geometry to where the first cycle left it.
    ui().缩放按钮->click();
    ui().缩放按钮->click();
    EXPECT_EQ(geometries(), afterOneCycle);
}

TEST_F(MainWindowTest, CancellingTheExitQuestionWritesNothing) {
    MainWindow* w = &open();
    dialogs.confirmAnswers = {false};
    // close returns false when the question is refused.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("confirm"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("提示：即将退出软件，是否确认？"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("退出软件："));
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    // directoryLoadStop is set only by a confirmed exit, as the next test shows.
    EXPECT_FALSE(reader().reading.directoryLoadStop);
}

TEST_F(MainWindowTest, ConfirmingTheExitWritesTheSixKeys) {
    MainWindow* w = &open();
    ui().编辑框1->setText(QStringLiteral("http://rdzw.localhost:8733//Html/Book/1/1/2.html"));
    w->ApplyTextColour(QColor(10, 20, 30));
    ui().缩放按钮->click();
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(w->close());
    // 15527148 is the default background 236, 236, 236 packed red-low, in the same layout as the
    // text colour below: 236 + 236·256 + 236·65536.
    EXPECT_EQ(setting("系统设置", "内容背景"), "15527148");
    EXPECT_EQ(setting("系统设置", "窗体风格"), "3");
    EXPECT_EQ(setting("系统设置", "文字颜色"), std::to_string(10 + 20 * 256 + 30 * 65536));
    EXPECT_EQ(setting("系统设置", "文字大小"), "13");
    EXPECT_EQ(setting("用户记录", "最后阅读"), "http://rdzw.localhost:8733//Html/Book/1/1/2.html");
    // 收缩 is saved as 真 because the panel was collapsed before closing.
    EXPECT_EQ(setting("系统设置", "收缩"), "真");
    // No local file was being read, so 本地txt stays unwritten.
    EXPECT_EQ(setting("本地txt", "用户读取"), "<missing>");
    EXPECT_TRUE(reader().reading.directoryLoadStop);
}

TEST_F(MainWindowTest, ExitWhileReadingALocalFileSavesThePosition) {
    MainWindow* w = &open();
    // A 真 tag on 标签3 marks a local file as open; the saved position is the status bar's third part
    // and the tag on 读取, joined by "|".
    SetTag(ui().标签3, "真"_gbk);
    ui().状态条1->setPartText(2, QStringLiteral("123456"));
    SetTag(ui().读取, "40001");
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(setting("本地txt", "用户读取"), "123456|40001");
    // The local-reading flag is cleared as the position is saved.
    EXPECT_EQ(Tag(ui().标签3), "");
}

TEST_F(MainWindowTest, TheExitMenuItemTakesTheSamePath) {
    MainWindow* w = &open();
    dialogs.confirmAnswers = {false};
    // The menu item asks the same question: a refusal leaves everything as it is, agreement closes
    // the window and writes the settings, two questions in all.
    ui().菜单退出->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    dialogs.confirmAnswers = {true};
    ui().菜单退出->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(MainWindowTest, ContextMenuHoldsItsItemsInOrder) {
    MainWindow* w = &open();
    QStringList texts;
    for (QAction* a : w->contextMenu()->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    // Separators appear as "-", so the grouping is checked along with the items' order.
    EXPECT_EQ(texts.join(u','), QStringLiteral("打开,取消,打开TXT小说,打开网络地址,查看分类,-,"
                                               "关于软件,检查更新,访问官方站,-,退出"));
}

TEST_F(MainWindowTest, StartUpRemovesUpdateLeftovers) {
    // Files named update.dll and zip.exe in the home folder are deleted at start-up.
    test::WriteBytes(home.home() / "update.dll", "x");
    test::WriteBytes(home.home() / "zip.exe", "x");
    MainWindow* w = &open();
    EXPECT_FALSE(std::filesystem::exists(home.home() / "update.dll"));
    EXPECT_FALSE(std::filesystem::exists(home.home() / "zip.exe"));
    EXPECT_EQ(w->startupTimer()->interval(), 500);
}

TEST_F(MainWindowTest, ResizingKeepsTheLayoutRules) {
    MainWindow* w = &open();
    // At 600 × 400 each size follows the window one for one: the pane loses 230 of width and 130
    // of height, down to 370 × 305, the panel stays 85 from the right edge at 515, and the status
    // bar sits 32 from the bottom at 368 and is 590 wide.
    w->resize(600, 400);
    EXPECT_EQ(ui().编辑框2->size(), QSize(370, 305));
    EXPECT_EQ(ui().外形框1->x(), 515);
    EXPECT_EQ(ui().状态条1->geometry(), QRect(5, 368, 590, 20));
    // Collapsed, a window 601 wide gives the pane 371 plus the 135 the tree gave up.
    ui().缩放按钮->click();
    w->resize(601, 400);
    EXPECT_EQ(ui().编辑框2->width(), 371 + 135);
}

} // namespace
