/*
 * Drives the main window through its reader keys. The arrows step through chapters or pages,
 * Ctrl+↑ bookmarks, Ctrl+↓ opens the bookshelf, and the paging label hands ↑ and ↓ to the reader.
 * Each test starts a demo site, points the rules at its port and opens the main window in front.
 * The fixture's tick() runs one HotkeyTick, which is when the keys are taken or given back, so the
 * tests tick after the front changes and before pressing. Keys go to the URL box, so a moved
 * cursor or changed text there shows a key the reader did not take; results are read from the
 * recorded dialogs, the log box, the shelf store and the reader pane's scroll bar.
 */
#include "app/reader_keys_ui.h"
#include "platform/control_text_ui.h"
#include "shelf/bookshelf_store.h"
#include "shelf/bookshelf_window.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Messages shown when a step goes past either end of a book; messages() returns them in the order
// they were shown.
const QString kLastChapter = QStringLiteral("已经到最后一章了！~");
const QString kFirstChapter = QStringLiteral("已经到最前一章了！~");
// Log lines written when the keys are taken and when they are given back; the given-back line ends
// with the handle of the window now in front, as the last test checks.
const QString kTaken = QStringLiteral("注册热键 o(∩_∩)o");
const QString kGivenBack = QStringLiteral("撤销热键 o(︶︿︶)o  hwnd:");

class ReaderKeysTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        // The site is started on port 0, and the port it then reports is written into the rules,
        // so addresses built by read() reach this site.
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        window = &open();
        bringToFront(window);
    }

    // An ASSERT inside this helper returns only from the helper; the calling test goes on running
    // but is marked failed.
    void bringToFront(QWidget* w) {
        w->show();
        w->activateWindow();
        // A window of the main window's counts as active with it; wait for the front itself.
        ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    }
    // Another window of the program takes the front.
    void frontToOther() {
        // The window is made once and reused, so every call brings up the same handle, the one the
        // given-back log line must name.
        if (!other) {
            other = std::make_unique<QWidget>();
            other->resize(100, 100);
        }
        bringToFront(other.get());
    }
    // One HotkeyTick. The tests call it after each change of the front, since pressing before it
    // sees the keys as they were.
    void tick() { window->keys().HotkeyTick(); }
    // A key pressed while the URL box has the focus, where the arrows would move its cursor.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(ui().编辑框1, key, mods);
    }
    void read(const std::string& path) {
        // Site index 0 is set before the click so the address is read with the first site's rules.
        reader().reading.currentSiteIndex = 0;
        ui().编辑框1->setText(QStringLiteral("http://rdzw.localhost:%1").arg(site.port()) +
                              QString::fromStdString(path));
        ui().读取->click();
    }
    // Keeps only dialogs of kind "message"; confirmations and other kinds are left out.
    QStringList messages() const {
        QStringList out;
        for (const auto& s : dialogs.shown) {
            if (s.kind == QStringLiteral("message")) {
                out << s.text;
            }
        }
        return out;
    }
    // Counts occurrences of the whole line in the log box's plain text, so a repeated line shows
    // as 2.
    int logCount(const QString& line) {
        return static_cast<int>(ui().编辑框3->toPlainText().count(line));
    }
    // Each line is GBK bytes ending in CR LF; the file is written in the temporary root and its
    // path is returned for OpenGiven.
    std::string writeLocalBook(int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            text += "第"_gbk + std::to_string(i) + "行，字字句句。\r\n"_gbk;
        }
        test::WriteBytes(home.root() / "book.txt", text);
        return (home.root() / "book.txt").string();
    }
    // The demo book's row on the shelf, if it is there.
    std::optional<BookmarkRecord> shelved(long long number = 2445) {
        for (const BookmarkRecord& r : ReadBookmarks()) {
            if (r.shuhao == number) {
                return r;
            }
        }
        return std::nullopt;
    }
    // Vertical scroll position of the reader pane; the paging tests compare it before and after a
    // key.
    int scroll() { return ui().编辑框2->verticalScrollBar()->value(); }

    demo::DemoSite site;
    MainWindow* window = nullptr;
    std::unique_ptr<QWidget> other;
};

TEST_F(ReaderKeysTest, BeforeTheFirstChapterEveryKeyDoesNothing) {
    // Even with no chapter open, the first tick takes the keys.
    tick();
    ASSERT_TRUE(window->keys().hotkeysRegistered());
    // The paging label is switched on and ticked, so ↑ and ↓ are held too before the presses
    // below.
    QTest::mouseClick(ui().透明标签2, Qt::LeftButton);
    tick();
    const QString pane = ui().编辑框2->toPlainText();
    // The keys are taken from the box with the focus, even while they do nothing.
    ui().编辑框1->setText(QStringLiteral("abc"));
    ui().编辑框1->setCursorPosition(1);
    // Plain and Ctrl arrows, each sent to the URL box with its cursor at 1; any of them reaching
    // the box would move the cursor or change its text.
    for (auto [key, mods] : {std::pair{Qt::Key_Right, Qt::NoModifier},
                             {Qt::Key_Left, Qt::NoModifier},
                             {Qt::Key_Up, Qt::ControlModifier},
                             {Qt::Key_Down, Qt::ControlModifier},
                             {Qt::Key_Up, Qt::NoModifier},
                             {Qt::Key_Down, Qt::NoModifier}}) {
        press(key, mods);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(window->bookshelfWindow(), nullptr);
    EXPECT_EQ(ui().编辑框2->toPlainText(), pane);
    EXPECT_EQ(ui().编辑框1->text(), QStringLiteral("abc"));
    EXPECT_EQ(ui().编辑框1->cursorPosition(), 1);
}

TEST_F(ReaderKeysTest, ArrowsWalkAFinishedBookAndTheLastChapterGoesOnTheShelf) {
    read("/Html/Book/2/2445/24450001.shtml");
    tick();
    // On the first chapter, ← only shows kFirstChapter.
    press(Qt::Key_Left);
    EXPECT_EQ(messages(), QStringList{kFirstChapter});
    EXPECT_FALSE(shelved()) << "the first chapter bookmarks nothing";

    int steps = 0;
    // A disabled next-chapter button marks the last chapter; the cap of 20 ends the loop if it
    // never disables. From 24450001 to 24450012 takes 11 steps.
    while (ui().下一章->isEnabled() && steps < 20) {
        press(Qt::Key_Right);
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_TRUE(ui().编辑框1->text().endsWith(QStringLiteral("/24450012.shtml")));
    EXPECT_EQ(ui().编辑框1->cursorPosition(), ui().编辑框1->text().size())
        << "the URL box never saw the arrows";
    EXPECT_FALSE(shelved());

    // → on the last chapter shows kLastChapter, and only then is the book put on the shelf with
    // that chapter's address.
    press(Qt::Key_Right);
    EXPECT_EQ(messages(), (QStringList{kFirstChapter, kLastChapter}));
    const auto row = shelved();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->lx_squrl.ends_with("/24450012.shtml"));

    // ← still walks back after the last-chapter message.
    press(Qt::Key_Left);
    EXPECT_TRUE(ui().编辑框1->text().endsWith(QStringLiteral("/24450011.shtml")));

    // Ctrl+↓ brings the bookshelf up, as its button does.
    press(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_NE(window->bookshelfWindow(), nullptr);
    EXPECT_TRUE(window->bookshelfWindow()->isVisible());
}

// A dialog of the reader's own in front keeps its keys: the reading-settings window here.
TEST_F(ReaderKeysTest, TheSettingsWindowInFrontKeepsTheArrows) {
    read("/Html/Book/2/2445/24450003.shtml");
    tick();
    // The settings button opens the reading-settings window. Once it is in front and a tick has
    // run, the keys are given back, so → moves the cursor in its own box while the address stays.
    ui().标题栏按钮_设置->click();
    QWidget* settings = window->readingSettingsWindow();
    ASSERT_NE(settings, nullptr);
    bringToFront(settings);
    tick();
    auto* box = settings->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    const QString address = ui().编辑框1->text();
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(box->textCursor().position(), 1);
    EXPECT_EQ(ui().编辑框1->text(), address);
    EXPECT_FALSE(window->keys().hotkeysRegistered());
    settings->close();
}

TEST_F(ReaderKeysTest, CtrlUpBookmarksOnlyWhileTheButtonIsEnabled) {
    read("/Html/Book/2/2445/24450003.shtml");
    tick();
    // Ctrl+↑ follows the enabled state of 加书签: disabled stores no row, enabled stores one.
    ui().加书签->setEnabled(false);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(shelved());
    ui().加书签->setEnabled(true);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(shelved());
}

TEST_F(ReaderKeysTest, ALocalFilePagesAndStopsAtItsEndWithoutABookmark) {
    // Counted before opening, so the check at the end shows that paging the file added no row.
    const size_t shelfAtStart = ReadBookmarks().size();
    window->OpenGiven(QString::fromStdString(writeLocalBook(3000)));
    // A precondition: after OpenGiven, 标签3's tag holds the true word; the test stops here
    // otherwise.
    ASSERT_EQ(Tag(ui().标签3), "真"_gbk);
    tick();
    int steps = 0;
    // 3000 lines fill more than one page, so at least one step is made; the cap of 50 ends the
    // loop if the button never disables.
    while (ui().下一章->isEnabled() && steps < 50) {
        press(Qt::Key_Right);
        ++steps;
    }
    EXPECT_GT(steps, 0);
    // → past the file's end gives only kLastChapter, and unlike the web book it adds no row.
    press(Qt::Key_Right);
    EXPECT_EQ(messages(), QStringList{kLastChapter});
    EXPECT_EQ(ReadBookmarks().size(), shelfAtStart);
}

TEST_F(ReaderKeysTest, ThePagingLabelSwitchesUpAndDownPaging) {
    window->OpenGiven(QString::fromStdString(writeLocalBook(300)));
    tick();
    RaisedLabel* label = ui().透明标签2;
    EXPECT_EQ(label->text(), QStringLiteral("用↑↓翻页"));
    EXPECT_FALSE(label->raised());

    // A click switches paging on: red text, raised label and upDownPagingMode true. The tag stays
    // "0" until a tick takes ↑ and ↓.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("用↑↓翻页中"));
    EXPECT_EQ(label->textColour(), QColor(255, 0, 0));
    EXPECT_TRUE(label->raised());
    EXPECT_TRUE(window->keys().upDownPagingMode());
    EXPECT_EQ(Tag(label), "0");

    ui().编辑框2->verticalScrollBar()->setValue(0);
    press(Qt::Key_Down);
    EXPECT_EQ(scroll(), 0) << "↓ is not the reader's before the next tick";
    tick();
    // The tick takes ↑ and ↓, shown by the tag "1"; ↓ then scrolls a page and ↑ returns to the
    // top.
    EXPECT_EQ(Tag(label), "1");
    press(Qt::Key_Down);
    const int paged = scroll();
    EXPECT_GT(paged, 0);
    press(Qt::Key_Up);
    EXPECT_EQ(scroll(), 0);

    // Switching off restores the blue, flat label and turns the mode off, but the keys already
    // held are kept, so ↓ still pages after a tick.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("用↑↓翻页"));
    EXPECT_EQ(label->textColour(), QColor(0, 0, 255));
    EXPECT_FALSE(label->raised());
    EXPECT_FALSE(window->keys().upDownPagingMode());
    tick();
    press(Qt::Key_Down);
    EXPECT_EQ(scroll(), paged) << "↓ stays until the window loses the front";

    // Losing the front gives the keys back (tag "0"). On return, paging mode is off, so ↓ is not
    // taken and no longer scrolls.
    frontToOther();
    tick();
    EXPECT_EQ(Tag(label), "0");
    bringToFront(window);
    tick();
    ui().编辑框2->verticalScrollBar()->setValue(0);
    press(Qt::Key_Down);
    EXPECT_EQ(scroll(), 0);
}

// Switched on, off and on again before the window lost the front: ↑ and ↓ still page.
TEST_F(ReaderKeysTest, SwitchingPagingOnAgainKeepsTheKeysItHolds) {
    window->OpenGiven(QString::fromStdString(writeLocalBook(300)));
    tick();
    // On, tick, off, on, without losing the front: the second tick must keep the ↑↓ keys held
    // since the first, so ↓ pages and ids().down stays non-zero.
    QTest::mouseClick(ui().透明标签2, Qt::LeftButton);
    tick();
    QTest::mouseClick(ui().透明标签2, Qt::LeftButton);
    QTest::mouseClick(ui().透明标签2, Qt::LeftButton);
    tick();
    ui().编辑框2->verticalScrollBar()->setValue(0);
    press(Qt::Key_Down);
    EXPECT_GT(scroll(), 0);
    EXPECT_NE(window->keys().ids().down, 0);
}

TEST_F(ReaderKeysTest, EachLossAndReturnOfTheFrontLogsOneLineAndTheTitleBarFollows) {
    // Two ticks in front log kTaken once; a tick that finds the keys already held writes nothing.
    tick();
    tick();
    EXPECT_EQ(logCount(kTaken), 1);
    // The ids of the held keys are non-zero and differ from key to key.
    const ReaderKeys::Ids held = window->keys().ids();
    EXPECT_NE(held.right, 0);
    EXPECT_NE(held.left, held.right);
    // The title bar shows two spaces followed by the window title.
    EXPECT_EQ(ui().标题栏->text(), QStringLiteral("  ") + window->windowTitle());

    // Two ticks after losing the front log kGivenBack once, ending with the other window's id.
    frontToOther();
    tick();
    tick();
    EXPECT_EQ(logCount(kGivenBack), 1);
    EXPECT_TRUE(ui().编辑框3->toPlainText().contains(kGivenBack + QString::number(other->winId())));
    EXPECT_FALSE(window->keys().hotkeysRegistered());
    // While another window is in front the keys are nobody's but that window's.
    read("/Html/Book/2/2445/24450003.shtml");
    const QString address = ui().编辑框1->text();
    ui().编辑框1->setCursorPosition(0);
    press(Qt::Key_Right);
    EXPECT_EQ(ui().编辑框1->text(), address);
    EXPECT_EQ(ui().编辑框1->cursorPosition(), 1);

    // Coming back to the front logs kTaken a second time.
    bringToFront(window);
    tick();
    EXPECT_EQ(logCount(kTaken), 2);
    // The title bar picks up a new window title at the next tick.
    window->setWindowTitle(QStringLiteral("新的标题"));
    tick();
    EXPECT_EQ(ui().标题栏->text(), QStringLiteral("  新的标题"));

    // A queued true answers the close confirmation. Closing gives back the keys, zeroes the ids
    // and stops the hotkey timer.
    dialogs.confirmAnswers = {true};
    window->close();
    EXPECT_FALSE(window->keys().hotkeysRegistered());
    EXPECT_EQ(window->keys().ids().right, 0);
    EXPECT_FALSE(window->hotkeyTimer()->isActive());
}

} // namespace
