/*
 * Drives the main window through its drawn title bar, window-style choice, appearance list, font
 * and page buttons, context menu and about box, checking widget positions, window state and the
 * settings file after each action. Each test opens a fresh window through the fixture and acts by
 * clicking, triggering or emitting the signals the widgets themselves would send, while scripted
 * dialog answers supply the user's replies. The helpers build raw mouse events, so drags and
 * double-clicks reach the title bar without a real pointer. Whether the settings file exists
 * serves as the sign that the shut-down path ran.
 */
#include "app/main_window.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/program_version.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "ui/button_skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class MainWindowCommands : public test::MainWindowFixture {
protected:
    // Reads the GBK settings file and converts the value back to UTF-8, returning "<missing>" for
    // an absent key so that absence can be told from an empty value.
    std::string setting(const char* section, const char* key) {
        return GbkToUtf8(IniRead(SettingsPath(), Utf8ToGbk(section), Utf8ToGbk(key), "<missing>"));
    }
    // Pops the context menu the way `request` does and notes whether "打开" was in it.
    std::optional<bool> menuShowsOpen(const std::function<void()>& request) {
        std::optional<bool> openShown;
        // The check is queued on a zero-delay timer so that it runs from the event loop the popup
        // spins while it is open; openShown is set only if a popup is active when the timer fires,
        // and the caller's has_value check turns an empty result into a failure.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                openShown = ui().菜单打开->isVisible();
                menu->close();
            }
        });
        request();
        return openShown;
    }
    // Moves carry no triggering button, while presses and releases carry the left one; held is the
    // button state during the event.
    void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // Press, move by `by` in two steps, release; the title bar's position in global terms is
    // taken at the press, as the mouse would report it.
    void drag(QWidget* bar, QPoint by) {
        const QPoint start(200, 10);
        // The global point is mapped once and then offset by each step, not remapped, because the
        // window moves after the first step and a fresh mapping would count that move twice: with
        // by (40, 30), the moves report global+(20, 15) and then global+(40, 30).
        const QPoint global = bar->mapToGlobal(start);
        mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (QPoint step : {by / 2, by}) {
            QMouseEvent e(QEvent::MouseMove, QPointF(start + step), QPointF(start + step),
                          QPointF(global + step), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(start + by), QPointF(start + by),
                       QPointF(global + by), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &up);
    }
    void doubleClick(QWidget* w) {
        // Sends a lone double-click event, with no press or release before it, at a point inside
        // the title bar's 30-pixel height.
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(100, 10), QPointF(100, 10),
                          w->mapToGlobal(QPointF(100, 10)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
};

TEST_F(MainWindowCommands, TheDrawnChromeStandsWhereTheSizeSays) {
    MainWindow& w = open();
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // 830 appears twice, so the layout is checked on growing and again on shrinking back to the
    // design width.
    struct Case {
        int width;
    } cases[] = {{830}, {900}, {830}};
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        // Each control keeps a fixed distance from the right edge: at width 900 the close button
        // stands at 853 and the search box at 509.
        w.resize(c.width, 530);
        EXPECT_EQ(ui().标题栏->geometry(), QRect(0, 0, c.width, 30));
        EXPECT_EQ(ui().标题栏按钮_关闭->pos(), QPoint(c.width - 47, 0));
        EXPECT_EQ(ui().标题栏按钮_最大化->pos(), QPoint(c.width - 66, 0));
        EXPECT_EQ(ui().标题栏按钮_最小化->pos(), QPoint(c.width - 85, 0));
        EXPECT_EQ(ui().标题栏按钮_设置->pos(), QPoint(c.width - 104, 0));
        EXPECT_EQ(ui().搜索钮->pos(), QPoint(c.width - 244, 4));
        EXPECT_EQ(ui().搜索框->pos(), QPoint(c.width - 391, 4));
    }
    // At the design width, the numbers of the design.
    EXPECT_EQ(ui().标题栏按钮_关闭->x(), 783);
    // 830 − 104 gives 726, 830 − 244 gives 586 and 830 − 391 gives 439, the same offsets the loop
    // checks.
    EXPECT_EQ(ui().标题栏按钮_设置->x(), 726);
    EXPECT_EQ(ui().搜索钮->x(), 586);
    EXPECT_EQ(ui().搜索框->x(), 439);
    EXPECT_EQ(ui().标题栏->text(), QStringLiteral("  岚溪小说阅读器"));
    // Shown whole with rounded corners, not cut to its 400 × 250 picture.
    EXPECT_TRUE(w.mask().contains(QPoint(800, 500)));
    // The corner pixel lies outside the rounded mask, while (800, 500), inside the 830 × 530
    // window, lies within it.
    EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(w.backgroundPicture().isNull());
}

TEST_F(MainWindowCommands, TheTitleBarAndTheMaximiseButtonMaximiseAndRestore) {
    MainWindow& w = open();
    // The maximise button's face is compared with the chrome pictures to show that it swaps to the
    // restore glyph while maximised and back after restoring.
    const QImage maximiseGlyph = ChromePicture("maximise", "normal").toImage();
    const QImage restoreGlyph = ChromePicture("restore", "normal").toImage();
    EXPECT_EQ(ui().标题栏按钮_最大化->shownPicture().toImage(), maximiseGlyph);
    doubleClick(ui().标题栏);
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(ui().标题栏按钮_最大化->shownPicture().toImage(), restoreGlyph);
    doubleClick(ui().标题栏);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(ui().标题栏按钮_最大化->shownPicture().toImage(), maximiseGlyph);
    // The button takes the same toggle path as the title-bar double-click.
    ui().标题栏按钮_最大化->click();
    EXPECT_TRUE(w.isMaximized());
    ui().标题栏按钮_最大化->click();
    EXPECT_FALSE(w.isMaximized());
    ui().标题栏按钮_最小化->click();
    EXPECT_TRUE(w.isMinimized());
}

// Without a move of the platform's (as here), the window follows the mouse by hand.
TEST_F(MainWindowCommands, DraggingTheTitleBarMovesTheWindowUnlessMaximised) {
    MainWindow& w = open();
    const QPoint before = w.pos();
    drag(ui().标题栏, QPoint(40, 30));
    EXPECT_EQ(w.pos(), before + QPoint(40, 30));

    // Once maximised, the same drag leaves the position where it was and the window stays
    // maximised.
    w.showMaximized();
    const QPoint maximisedAt = w.pos();
    drag(ui().标题栏, QPoint(40, 30));
    EXPECT_EQ(w.pos(), maximisedAt);
    EXPECT_TRUE(w.isMaximized());

    // Minimised from maximised and brought up again, it is maximised still.
    w.showMinimized();
    w.BringUp();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(MainWindowCommands, TheCloseButtonAsksOnceAndOkEndsTheProgram) {
    MainWindow& w = open();
    // Each click asks once; a false answer leaves the window shown and writes no settings file.
    dialogs.confirmAnswers = {false};
    ui().标题栏按钮_关闭->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    dialogs.confirmAnswers = {true};
    ui().标题栏按钮_关闭->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(std::filesystem::exists(SettingsPath())); // shut-down ran
    ASSERT_EQ(dialogs.shown.size(), 2u);                  // one question each time
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("提示：即将退出软件，是否确认？"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("退出软件："));
}

TEST_F(MainWindowCommands, StartUpSkinsTheWindowAndThePanelWithTheSavedStyle) {
    // 窗体风格 2 is read at start-up and applied both to the window and to the 外形框1 panel.
    ASSERT_TRUE(IniWrite(SettingsPath(), "系统设置"_gbk, "窗体风格"_gbk, "2"));
    MainWindow& w = open();
    EXPECT_TRUE(HasButtonSkin(&w));
    EXPECT_TRUE(HasButtonSkin(ui().外形框1));
    EXPECT_EQ(SkinStyle(), 2);
    EXPECT_EQ(WindowStyle(), 2);

    ASSERT_TRUE(IniWrite(SettingsPath(), "系统设置"_gbk, "窗体风格"_gbk, "7"));
    open();
    EXPECT_FALSE(HasButtonSkin(ui().外形框1)); // only styles 1..3 skin the panel
    EXPECT_EQ(WindowStyle(), 7);
}

TEST_F(MainWindowCommands, ChoosingSilverReskinsThePanelHidesTheWindowForASecondAndIsSaved) {
    MainWindow& w = open();
    bool hiddenSeen = false;
    // A 50 ms watch timer samples visibility while the style change runs; it can fire only if the
    // change spins the event loop during its hide, and the elapsed check of at least 950 ms
    // confirms the hide lasts about a second.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { hiddenSeen |= !w.isVisible(); });
    watch.start(50);
    QElapsedTimer clock;
    clock.start();
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand; list index 1 is style 2.
    ui().组合框2->setCurrentIndex(1);
    emit ui().组合框2->activated(1);
    watch.stop();
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_TRUE(hiddenSeen);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowStyle(), 2);
    EXPECT_EQ(SkinStyle(), 2);
    EXPECT_TRUE(HasButtonSkin(ui().外形框1));
    // The style reaches the settings file only through the confirmed close, so the setting is read
    // after it.
    dialogs.confirmAnswers = {true};
    w.close();
    EXPECT_EQ(setting("系统设置", "窗体风格"), "2");
}

TEST_F(MainWindowCommands, TheAppearanceListChoosesWhatThePickerEdits) {
    MainWindow& w = open();
    // Distinct text and background colours are set first, so each picker mode can be seen loading
    // the right one.
    w.ApplyTextColour(QColor(10, 20, 30));
    w.ApplyBackgroundColour(QColor(200, 210, 220));

    ui().组合框1->setCurrentIndex(2);
    emit ui().组合框1->activated(2); // 风格设置: the style list covers the picker
    EXPECT_TRUE(ui().组合框2->isVisible());
    EXPECT_EQ(ui().组合框2->geometry(), ui().颜色->geometry());
    emit ui().颜色->colourChanged(QColor(1, 2, 3)); // nothing to change
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Text), QColor(10, 20, 30));

    ui().组合框1->setCurrentIndex(0);
    emit ui().组合框1->activated(0); // 文本颜色
    EXPECT_FALSE(ui().组合框2->isVisible());
    // Switching to 文本颜色 loads the current text colour into the picker, and the picker's next
    // change goes to the text.
    EXPECT_EQ(ui().颜色->colour(), QColor(10, 20, 30));
    emit ui().颜色->colourChanged(QColor(40, 50, 60));
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Text), QColor(40, 50, 60));

    ui().组合框1->setCurrentIndex(1);
    emit ui().组合框1->activated(1); // 背景颜色
    EXPECT_EQ(ui().颜色->colour(), QColor(200, 210, 220));
    emit ui().颜色->colourChanged(QColor(70, 80, 90));
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Base), QColor(70, 80, 90));
    // Changing the background leaves the text colour set just before untouched.
    EXPECT_EQ(ui().编辑框2->palette().color(QPalette::Text), QColor(40, 50, 60));
}

TEST_F(MainWindowCommands, TheBackgroundPictureDialogReadsWhatItHoldsEvenWhenCancelled) {
    MainWindow& w = open();
    emit ui().组合框1->activated(3); // cancelled before any choice
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("选择图片..."));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("jpg图片（*.jpg）|*.jpg|bmp图片|*.bmp|所有文件(*.*)|*.*"));
    // No open answer is scripted, so the dialog yields nothing and the picture stays null.
    EXPECT_TRUE(w.backgroundPicture().isNull());

    const std::filesystem::path file = home.root() / "背景.png";
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    // The next open dialog returns this file's path.
    dialogs.openAnswers = {QString::fromStdString(file.string())};
    emit ui().组合框1->activated(3);
    EXPECT_EQ(w.backgroundPicture().size(), QSize(8, 6));

    emit ui().组合框1->activated(3); // cancelled: the same file again
    EXPECT_EQ(w.backgroundPicture().size(), QSize(8, 6));
    // Once the file is removed, the next cancelled dialog rereads a missing file, and the picture
    // is cleared.
    std::filesystem::remove(file);
    emit ui().组合框1->activated(3); // cancelled, and the file is gone
    EXPECT_TRUE(w.backgroundPicture().isNull());
}

TEST_F(MainWindowCommands, FontButtonsSetSizeAndBoldness) {
    open();
    struct Case {
        const char* button;
        int size;
        bool bold;
    } cases[] = {{"大", 26, true}, {"小", 11, false}, {"中", 18, true}, {"小", 11, false}};
    // 小 appears twice, so the size is checked falling back to 11 from both bold sizes and bold is
    // seen turning off each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QPushButton* b = QString::fromUtf8(c.button) == QStringLiteral("大")   ? ui().按钮6
                         : QString::fromUtf8(c.button) == QStringLiteral("中") ? ui().按钮7
                                                                               : ui().按钮8;
        // Checking the label guards the mapping from text to 按钮6, 按钮7 or 按钮8.
        EXPECT_EQ(b->text(), QString::fromUtf8(c.button));
        b->click();
        EXPECT_EQ(ui().编辑框2->font().pointSize(), c.size);
        EXPECT_EQ(ui().编辑框2->font().bold(), c.bold);
    }
}

TEST_F(MainWindowCommands, TheOpenItemShowsOnlyForARightClickOnATreeItem) {
    open();
    // A single top-level item gives one point on an item and one in the empty viewport below it.
    auto* item = new QTreeWidgetItem(ui().树型框1, {QStringLiteral("第一章")});
    const QPoint onItem = ui().树型框1->visualItemRect(item).center();
    const QPoint belowItems(5, ui().树型框1->viewport()->height() - 5);
    struct Case {
        const char* where;
        std::function<void()> request;
        bool open;
    } cases[] = {
        {"tree item", [&] { emit ui().树型框1->customContextMenuRequested(onItem); }, true},
        {"empty tree", [&] { emit ui().树型框1->customContextMenuRequested(belowItems); }, false},
        {"reading pane",
         [&] {
             emit ui().编辑框2->customContextMenuRequested({5, 5});
         },
         false},
        {"side panel",
         [&] {
             emit ui().外形框1->customContextMenuRequested({5, 5});
         },
         false},
        {"HTML box",
         [&] {
             emit ui().图片显示框->customContextMenuRequested({5, 5});
         },
         false},
        {"window",
         [&] {
             emit window().customContextMenuRequested({5, 5});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The selection is cleared before each case so that one case's right-click cannot leave an
        // item current for the next.
        ui().树型框1->setCurrentItem(nullptr);
        const std::optional<bool> open = menuShowsOpen(c.request);
        ASSERT_TRUE(open.has_value()) << "no menu popped up";
        EXPECT_EQ(*open, c.open);
    }
    EXPECT_EQ(ui().树型框1->currentItem(), nullptr); // the empty-tree click selected nothing
}

TEST_F(MainWindowCommands, AboutBoxAndTheMakersHomePage) {
    open();
    // The about box must carry the version and both maker contacts.
    ui().菜单关于软件->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("关于软件"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("岚溪小说阅读器 v2.41")));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromLatin1(kMakerHomePage)));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromLatin1(kMakerEmail)));

    ui().菜单访问官方站->trigger();
    // A left press on 图片框1 opens the home page just as the menu item does, so two browser requests
    // follow the about box.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                      ui().图片框1->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(ui().图片框1, &press);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(dialogs.shown[i].kind, QStringLiteral("browser"));
        EXPECT_EQ(dialogs.shown[i].text, QString::fromLatin1(kMakerHomePage));
    }
}

TEST_F(MainWindowCommands, PageButtonsPageTheReadingPaneUnlessBusy) {
    MainWindow& w = open();
    QString text;
    // 300 lines make the text taller than the pane, so the scroll bar has room to page.
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("第%1行 夜风掠过古道。\n").arg(i);
    }
    ui().编辑框2->setPlainText(text);
    QScrollBar* bar = ui().编辑框2->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    reader().reading.readerBusy = true; // as from start-up until the first chapter
    ui().按钮3->click();
    EXPECT_EQ(bar->value(), 0);

    reader().reading.readerBusy = false;
    ui().按钮3->click();
    const int onePage = bar->value();
    EXPECT_GT(onePage, 0);
    ui().按钮3->click();
    EXPECT_GT(bar->value(), onePage);
    // Two pages upward after two pages downward return to the top.
    w.PageReadingPane(true);
    w.PageReadingPane(true);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
