/*
 * Drives the main window end to end against a demo site and local files. ReadingWindow starts the
 * site, points the rules at its port and opens the window in SetUp; tests read chapters by typing
 * an address and clicking 读取, through menus or through the ReaderCommands interface, then check
 * pane, caption, tags, buttons, directory tree and status bar. LocalReading adds a 45000-byte book
 * and checks paging, the "length|position" value saved under 本地txt, drag and drop, and refusal
 * during a network read. The last test checks that the HTML box loads no local file.
 */
#include "platform/control_text_ui.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "reader/chapter_ui.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// The pane starts with this text only when a read fails.
const QString kFailurePrefix = QStringLiteral("无法读取内容，请确保已连接到网络");

class ReadingWindow : public test::MainWindowFixture {
protected:
    void SetUp() override {
        // The port actually bound is read back for the rules and for every address url() builds.
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        window = &open();
    }

    QString url(const char* host, const std::string& path) {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(host))
            .arg(site.port())
            .arg(QString::fromStdString(path));
    }
    void read(const QString& address, int siteIndex = 0) {
        // Site 0 unless given; a full address's own host can still change it, as the site tests
        // below show.
        reader().reading.currentSiteIndex = siteIndex;
        ui().编辑框1->setText(address);
        ui().读取->click();
    }
    QString pane() { return ui().编辑框2->toPlainText(); }
    // Lets queued work (pictures arriving) finish.
    void settle(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    demo::DemoSite site;
    MainWindow* window = nullptr;
};

TEST_F(ReadingWindow, ReadingAChapterFillsThePaneCaptionTagsAndButtons) {
    const QString address = url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html");
    // Seeding the status part with "old" lets the test see that a read clears it.
    ui().状态条1->setPartText(1, QStringLiteral("old"));
    read(address, 1);
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_GT(pane().size(), 100);
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("雪夜归人 - 岚溪小说阅读器 v2.41  by:岚溪少年"));
    // 读取's tag holds the same text that 标签3 shows.
    EXPECT_EQ(FromGbk(Tag(ui().读取)), ui().标签3->text());
    EXPECT_FALSE(ui().标签3->text().isEmpty());
    // The neighbour buttons' tags hold the next and previous chapter addresses; 加书签 and 编辑框1 hold
    // the address just read.
    EXPECT_EQ(FromGbk(Tag(ui().下一章)),
              url("kanshuzhan.localhost", "/files/article/html/4/4321/43210003.html"));
    EXPECT_EQ(FromGbk(Tag(ui().上一章)),
              url("kanshuzhan.localhost", "/files/article/html/4/4321/43210001.html"));
    EXPECT_EQ(FromGbk(Tag(ui().加书签)), address);
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), address);
    // The book id 4321 comes from the address path and lands both in 书页按钮's tag and the reading
    // state.
    EXPECT_EQ(Tag(ui().书页按钮), "4321");
    EXPECT_EQ(reader().reading.urlBookId, "4321");
    EXPECT_EQ(reader().reading.workingBook.title, "雪夜归人"_gbk);
    EXPECT_EQ(ui().下一章->text(), QStringLiteral("下一章/&→"));
    for (QWidget* w :
         {static_cast<QWidget*>(ui().下一章), static_cast<QWidget*>(ui().上一章),
          static_cast<QWidget*>(ui().读取), static_cast<QWidget*>(ui().加书签),
          static_cast<QWidget*>(ui().书页按钮), static_cast<QWidget*>(ui().超级按钮1)}) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(ui().状态条1->partText(1).isEmpty());
    // The read is over by the time click() returns, so the busy flag is already clear.
    EXPECT_FALSE(reader().reading.readerBusy);
}

TEST_F(ReadingWindow, NextAndPreviousWalkAFinishedBook) {
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450001.shtml"));
    EXPECT_FALSE(ui().上一章->isEnabled());
    EXPECT_EQ(ui().上一章->text(), QStringLiteral("第一章了"));
    // Chapters run 1 to 12: 11 clicks forward reach the last, 11 back return to the first, 22 in
    // all; the 20 and 40 bounds stop a runaway loop.
    int steps = 0;
    while (ui().下一章->isEnabled() && steps < 20) {
        ui().下一章->click();
        ++steps;
        ASSERT_FALSE(pane().startsWith(kFailurePrefix)) << steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(ui().下一章->text(), QStringLiteral("最后一章"));
    EXPECT_TRUE(ui().编辑框1->text().endsWith(QStringLiteral("/24450012.shtml")));
    while (ui().上一章->isEnabled() && steps < 40) {
        ui().上一章->click();
        ++steps;
    }
    EXPECT_EQ(steps, 22);
    EXPECT_EQ(ui().上一章->text(), QStringLiteral("第一章了"));
    EXPECT_TRUE(ui().下一章->isEnabled());
    EXPECT_EQ(ui().下一章->text(), QStringLiteral("下一章/&→"));
}

TEST_F(ReadingWindow, AnImageChapterShowsInTheHtmlBoxWithItsPicture) {
    read(url("kanshuzhan.localhost", "/files/article/html/6/6789/67890002.html"), 1);
    EXPECT_TRUE(ui().图片显示框->isVisible());
    const QString source = url("kanshuzhan.localhost", "/chapterpic/6789/67890002.gif");
    EXPECT_TRUE(ui().图片显示框->toHtml().contains(source));
    auto picture = [&] {
        return ui()
            .图片显示框->document()
            ->resource(QTextDocument::ImageResource, QUrl(source))
            .value<QImage>();
    };
    // The picture arrives after the read, so the test waits until the document holds it as an
    // image resource.
    settle([&] { return !picture().isNull(); });
    EXPECT_FALSE(picture().isNull());
    // The progress bar and its label reach 100 once the single picture has arrived.
    EXPECT_EQ(ui().进度条1->value(), 100);
    EXPECT_EQ(ui().透明标签1->text(), QStringLiteral("100%"));
    const std::string capture = test::ReadBytes(CapturePath());
    // rfind from position 0 matches only at the start, so this checks the capture file begins with
    // the GBK prefix.
    EXPECT_EQ(capture.rfind("云间画卷--"_gbk, 0), 0u);
    EXPECT_TRUE(ui().编辑框3->toPlainText().contains(QStringLiteral("年")));
    EXPECT_TRUE(ui().编辑框3->toPlainText().contains(source));
}

TEST_F(ReadingWindow, AnUnreachableAddressShowsTheFailureTextAndLeavesTheWindowUsable) {
    // No server is expected on loopback port 1, so the read fails.
    read(QStringLiteral("http://127.0.0.1:1/book/1.html"));
    EXPECT_TRUE(pane().startsWith(kFailurePrefix));
    EXPECT_TRUE(pane().endsWith(QStringLiteral(" 提交BUG ，我们将尽快解决！")));
    EXPECT_TRUE(ui().读取->isEnabled());
    EXPECT_FALSE(ui().下一章->isEnabled()); // no title: navigation stays off
    EXPECT_FALSE(reader().reading.readerBusy);
}

TEST_F(ReadingWindow, ARootRelativeAddressOnSiteZeroGetsTheSiteAddressInFront) {
    // No scheme or host: site 0's address is put in front as it stands, which leaves the doubled
    // slash seen in the bookmark tag.
    read(QStringLiteral("/Html/Book/2/2445/24450002.shtml"));
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_EQ(FromGbk(Tag(ui().加书签)),
              url("rdzw.localhost", "//Html/Book/2/2445/24450002.shtml"));
}

TEST_F(ReadingWindow, TheNetworkAddressMenuAsksAndReads) {
    // The scripted dialog returns this address when the menu asks for one.
    dialogs.inputAnswers = {url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml")};
    ui().菜单打开网络地址->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("打开网络小说"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("输入完整的小说书页地址"));
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_TRUE(FromGbk(Tag(ui().加书签)).endsWith(QStringLiteral("24450003.shtml")));
}

// An address the user gives is read with the rules of the site it names, however it comes:
// typed into the menu's box, left in the address box by the last session, or on the command
// line; a relative one keeps the site being read.
TEST_F(ReadingWindow, AnAddressTheUserGivesIsReadWithItsOwnSite) {
    // Each read's host decides currentSiteIndex: site 1's host gives 1 whether typed in the menu's
    // box or passed to OpenGiven, and site 0's host typed in the address box gives 0.
    const QString site1 = url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html");
    const QString site0 = url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml");
    dialogs.inputAnswers = {site1};
    ui().菜单打开网络地址->trigger();
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);

    ui().编辑框1->setText(site0);
    ui().读取->click();
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_EQ(reader().reading.currentSiteIndex, 0);

    window->OpenGiven(site1);
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);

    // A path with no host keeps site 1 from the read before it.
    ui().编辑框1->setText(QStringLiteral("/Html/Book/2/2445/24450004.shtml"));
    ui().读取->click();
    EXPECT_EQ(reader().reading.currentSiteIndex, 1) << "a relative address names no site";
}

// The address entered goes into the box as with every other read, so the directory of the
// book being read loads right after.
TEST_F(ReadingWindow, AChapterOpenedByAddressLoadsItsDirectory) {
    const QString chapter = url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml");
    dialogs.inputAnswers = {chapter};
    ui().菜单打开网络地址->trigger();
    // After a menu read the address box and its tag both hold the chapter, so the directory button
    // has an address and no 地址为空 message appears.
    EXPECT_EQ(ui().编辑框1->text(), chapter);
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), chapter);
    ui().超级按钮1->click();
    EXPECT_GT(ui().树型框1->topLevelItemCount(), 10);
    for (const auto& shown : dialogs.shown) {
        EXPECT_FALSE(shown.text.contains(QStringLiteral("地址为空")));
    }
    EXPECT_NE(ui().树型框1->topLevelItem(0)->text(0), QStringLiteral("读取出错！"));
}

// What the other windows ask of the reader, through the interface they are handed.
TEST_F(ReadingWindow, OtherWindowsReadLoadAndBringTheReaderUpThroughItsCommands) {
    // The window is handed out as ReaderCommands; addresses cross that interface in GBK.
    ReaderCommands& commands = *window;
    const QString chapter = url("kanshuzhan.localhost", "/files/article/html/0/96/960002.html");
    commands.ReadAddress(ToGbk(chapter), 1);
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);
    EXPECT_EQ(ui().编辑框1->text(), chapter);
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));

    const QString directory = url("kanshuzhan.localhost", "/files/article/html/0/96/");
    commands.LoadDirectory(ToGbk(directory), 1);
    EXPECT_EQ(ui().编辑框1->text(), chapter); // only the recorded address changes
    EXPECT_EQ(FromGbk(Tag(ui().编辑框1)), directory);
    // This book's directory holds five chapters.
    EXPECT_EQ(ui().树型框1->topLevelItemCount(), 5);

    // A chapter of another site read since, the tree still opens its own book's chapters.
    commands.ReadAddress(ToGbk(url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml")), 0);
    // Opening the third item reads it with the tree's own site 1, switching back from site 0.
    ui().树型框1->setCurrentItem(ui().树型框1->topLevelItem(2));
    emit ui().树型框1->itemDoubleClicked(ui().树型框1->topLevelItem(2), 0);
    EXPECT_FALSE(pane().startsWith(kFailurePrefix));
    EXPECT_EQ(reader().reading.currentSiteIndex, 1);
    EXPECT_TRUE(ui().编辑框1->text().contains(QStringLiteral("kanshuzhan")));

    window->showMinimized();
    // BringUp must restore a minimized window and leave it visible.
    commands.BringUp();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReadingWindow, ADirectoryLoadsWithItsProgressAndOpensAChapter) {
    read(url("kanshuzhan.localhost", "/files/article/html/0/96/960002.html"), 1);
    ASSERT_TRUE(ui().超级按钮1->isEnabled()); // a read enables the directory button
    // Site 1 loads the address as it is, so the box gets the book's directory.
    ui().编辑框1->setText(url("kanshuzhan.localhost", "/files/article/html/0/96/"));
    QStringList progress;
    // A zero-interval timer samples 标签4 during the click; it can fire only because the directory
    // load runs events, and it records each new text while the label is shown.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QString text = ui().标签4->text();
        if (ui().标签4->isVisible() && (progress.isEmpty() || progress.last() != text)) {
            progress << text;
        }
    });
    sampler.start(0);
    ui().超级按钮1->click();
    sampler.stop();
    // The 20% step and the final 100% step must both have been seen, and the label hides once the
    // load ends.
    EXPECT_TRUE(progress.contains(QStringLiteral("正在更新目录 (20%)...")));
    EXPECT_EQ(progress.last(), QStringLiteral("正在更新目录 (100%)..."));
    EXPECT_FALSE(ui().标签4->isVisible());
    ASSERT_EQ(ui().树型框1->topLevelItemCount(), 5);
    QTreeWidgetItem* third = ui().树型框1->topLevelItem(2);
    // Each item keeps its chapter id under Qt::UserRole; the third holds 960003, which the double
    // click below opens as 960003.html.
    EXPECT_EQ(third->data(0, Qt::UserRole).toInt(), 960003);

    ui().树型框1->setCurrentItem(third);
    emit ui().树型框1->itemDoubleClicked(third, 0);
    const QString chapter = url("kanshuzhan.localhost", "/files/article/html/0/96/960003.html");
    EXPECT_EQ(ui().编辑框1->text(), chapter);
    EXPECT_EQ(FromGbk(Tag(ui().加书签)), chapter);
    // The chapter label takes the opened item's text.
    EXPECT_EQ(ui().标签3->text(), third->text(0));
}

TEST_F(ReadingWindow, AFailedDirectoryFallsBackToTheLastGoodOne) {
    // Site 1 and an enabled directory button are set by hand, since no read has run yet.
    reader().reading.currentSiteIndex = 1;
    ui().超级按钮1->setEnabled(true);
    ui().编辑框1->setText(QString());
    ui().超级按钮1->click(); // nothing loaded yet: the empty address entry
    ASSERT_EQ(ui().树型框1->topLevelItemCount(), 1);
    EXPECT_EQ(ui().树型框1->topLevelItem(0)->text(0), QStringLiteral("读取出错,地址为空！"));

    ui().编辑框1->setText(url("kanshuzhan.localhost", "/files/article/html/0/96/"));
    ui().超级按钮1->click();
    ASSERT_EQ(ui().树型框1->topLevelItemCount(), 5);

    // An address with no book fails, and the tree shows the last good directory again.
    ui().编辑框1->setText(url("kanshuzhan.localhost", "/no/such/book/"));
    ui().超级按钮1->click();
    EXPECT_EQ(ui().树型框1->topLevelItemCount(), 5); // the last good directory again

    // When the last good directory fails too, the load ends instead of repeating.
    site.stop();
    ui().超级按钮1->click();
    ASSERT_EQ(ui().树型框1->topLevelItemCount(), 1);
    EXPECT_EQ(ui().树型框1->topLevelItem(0)->text(0), QStringLiteral("读取出错！"));
    EXPECT_FALSE(ui().标签4->isVisible());
}

TEST_F(ReadingWindow, LoadingWhileCollapsedExpandsThePanelFirst) {
    // Clicking 缩放按钮 collapses the directory panel first.
    ui().缩放按钮->click();
    ASSERT_TRUE(reader().panel.directoryCollapsed);
    reader().reading.currentSiteIndex = 1;
    ui().超级按钮1->setEnabled(true);
    ui().编辑框1->setText(url("kanshuzhan.localhost", "/files/article/html/0/96/"));
    ui().超级按钮1->click();
    // A directory load expands the panel before filling it, so the tree shows and the button reads
    // "<".
    EXPECT_FALSE(reader().panel.directoryCollapsed);
    EXPECT_TRUE(ui().树型框1->isVisible());
    EXPECT_EQ(ui().缩放按钮->text(), QStringLiteral("<"));
}

class LocalReading : public ReadingWindow {
protected:
    // 22500 two-byte characters: 45000 bytes, unchanged by the full-width conversion.
    std::string writeBook() {
        std::string text;
        for (int i = 0; i < 22500; ++i) {
            text += "中"_gbk;
        }
        test::WriteBytes(home.root() / "book.txt", text);
        return (home.root() / "book.txt").string();
    }
    void expectPage(int page, bool prevEnabled, bool nextEnabled) {
        // Part 1 shows the page of 3 and part 2 the text length in bytes.
        EXPECT_EQ(ui().状态条1->partText(1), QStringLiteral("书页：  %1  /  3  页").arg(page));
        EXPECT_EQ(ui().状态条1->partText(2), QStringLiteral("45000"));
        EXPECT_EQ(ui().上一章->isEnabled(), prevEnabled) << page;
        EXPECT_EQ(ui().下一章->isEnabled(), nextEnabled) << page;
        // 读取's tag holds the page's end position, 20000 bytes a page, so page 3 stores 60000.
        EXPECT_EQ(Tag(ui().读取), std::to_string(page * 20000));
    }
};

TEST_F(LocalReading, PagesForwardAndBackWithTheirButtonStates) {
    dialogs.openAnswers = {QString::fromStdString(writeBook())};
    // A left press on 标签3 opens the local file dialog.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().标签3, &press);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("打开本地TXT小说"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("文本文件（*.txt）|*.txt"));
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("本地图书 - 岚溪小说阅读器 v2.41  by:岚溪少年"));
    // 标签3's tag is 真 while a local book is open, and is cleared again by a network read.
    EXPECT_EQ(Tag(ui().标签3), "真"_gbk);
    EXPECT_FALSE(ui().加书签->isEnabled());
    expectPage(1, false, true);
    // 20000 bytes of two-byte characters show as 10000 characters; page 3 holds the last 5000
    // bytes, 2500 characters.
    EXPECT_EQ(pane().size(), 10000);

    ui().下一章->click();
    expectPage(2, true, true);
    ui().下一章->click();
    expectPage(3, true, false);
    EXPECT_EQ(pane().size(), 2500);
    EXPECT_EQ(ui().上一章->text(), QStringLiteral("上一章/&←"));
    ui().上一章->click();
    expectPage(2, true, true);
}

TEST_F(LocalReading, ThePositionComesBackAfterARestart) {
    const std::string book = writeBook();
    dialogs.openAnswers = {QString::fromStdString(book)};
    ui().菜单打开TXT小说->trigger();
    ui().下一章->click();
    ui().下一章->click();
    expectPage(3, true, false);
    dialogs.confirmAnswers = {true};
    ASSERT_TRUE(window->close());
    // Closing saves the book as length|position: 45000 bytes, page 3 ending at 60000.
    EXPECT_EQ(GbkToUtf8(IniRead(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, "")), "45000|60000");

    window = &open();
    dialogs.openAnswers = {QString::fromStdString(book)};
    ui().菜单打开TXT小说->trigger();
    // Reopening the same file restores page 3 because the saved length matches.
    expectPage(3, true, false);
}

// The same 45000 bytes of the program's text in each Unicode form a file may take; a 😀 (four
// bytes) straddles the first page edge and shows whole on page 1.
TEST_F(LocalReading, UnicodeFilesOpenWithTheirTextAndPagesAndComeBackAfterARestart) {
    std::string utf8;
    for (int i = 0; i < 22500; ++i) {
        // Character 9999 is 😀, so it starts at GBK offset 19998 and its four bytes straddle the
        // 20000 edge, adding two bytes to the length.
        utf8 += i == 9999 ? "😀" : "中";
    }
    const std::string text = Utf8ToGbk(utf8);
    ASSERT_EQ(text.size(), 45002u); // 22499 two-byte characters and one of four
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-8 without one", utf8},
        {"UTF-16 LE", "\xFF\xFE" + Gb18030ToCharset(text, "UTF-16LE").value()},
        {"UTF-16 BE", "\xFE\xFF" + Gb18030ToCharset(text, "UTF-16BE").value()},
    };
    const QString whole = QString::fromStdString(utf8);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // Clearing the saved position before each file keeps the previous run's page 3 from coming
        // back on first open.
        ASSERT_TRUE(IniWrite(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, ""));
        const std::string path = (home.root() / "unicode.txt").string();
        test::WriteBytes(path, file.bytes);
        dialogs.openAnswers = {QString::fromStdString(path)};
        ui().菜单打开TXT小说->trigger();
        EXPECT_EQ(ui().状态条1->partText(1), QStringLiteral("书页：  1  /  3  页"));
        // The length shown is that of the converted text, 45002, whatever Unicode form the file
        // had.
        EXPECT_EQ(ui().状态条1->partText(2), QStringLiteral("45002"));
        EXPECT_EQ(pane(), whole.left(10001)); // 9999 × 中 and the 😀, two UTF-16 units
        ui().下一章->click();
        // Page 2 starts after the 😀 at offset 20002 and ends at 40000: 19998 bytes, 9999
        // characters.
        EXPECT_EQ(pane(), whole.mid(10001, 9999));
        ui().下一章->click();
        // Page 3 has the 5002 bytes from 40000, 2501 characters, everything after the first 20000
        // UTF-16 units.
        EXPECT_EQ(pane(), whole.mid(20000));
        dialogs.confirmAnswers = {true};
        ASSERT_TRUE(window->close());
        EXPECT_EQ(GbkToUtf8(IniRead(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, "")),
                  "45002|60000");

        window = &open();
        dialogs.openAnswers = {QString::fromStdString(path)};
        ui().菜单打开TXT小说->trigger();
        EXPECT_EQ(ui().状态条1->partText(1), QStringLiteral("书页：  3  /  3  页"));
        EXPECT_EQ(pane(), whole.mid(20000));
    }
}

TEST_F(LocalReading, AFileDroppedOnThePaneOpensAndANetworkReadStoresItsPosition) {
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(writeBook()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().编辑框2->viewport(), &enter);
    // The drag enter is accepted, then the drop opens the file as the menu would.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().编辑框2->viewport(), &drop);
    expectPage(1, false, true);
    // Opening a book stores no position yet, so the key keeps the "none" default.
    EXPECT_EQ(IniRead(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, "none"), "none");

    ui().下一章->click();
    read(url("rdzw.localhost", "/Html/Book/2/2445/24450002.shtml"));
    // Leaving the local book for a network read stores its position, page 2 ending at 40000, and
    // clears 标签3's tag.
    EXPECT_EQ(IniRead(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, ""), "45000|40000");
    EXPECT_EQ(Tag(ui().标签3), "");
}

TEST_F(LocalReading, AFileCannotOpenWhileAChapterLoads) {
    const std::string book = writeBook();
    dialogs.openAnswers = {QString::fromStdString(book)};
    bool triedDuringTheRead = false;
    // The single shot fires 100 ms into a read of a page delayed 600 ms, which happens only
    // because the read runs events; chapterReads confirms a read was in progress when the menu was
    // triggered.
    QTimer::singleShot(100, [&] {
        triedDuringTheRead = reader().reading.chapterReads > 0;
        ui().菜单打开TXT小说->trigger();
    });
    read(url("rdzw.localhost", "/test/delay?ms=600"));
    ASSERT_TRUE(triedDuringTheRead);
    // No file dialog appeared and the window stayed in network mode.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Tag(ui().标签3), "");
    EXPECT_TRUE(pane().startsWith(kFailurePrefix)); // the delay page is no chapter

    // Once the read is over the file opens as usual.
    ui().菜单打开TXT小说->trigger();
    expectPage(1, false, true);
}

TEST_F(LocalReading, ADroppedFolderGivesAnEmptyTextAndNoCrash) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(home.root().string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().编辑框2->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui().编辑框2->viewport(), &drop);
    // A dropped folder loads as empty text: page 1 of 0, with both page buttons off.
    EXPECT_TRUE(pane().isEmpty());
    EXPECT_EQ(ui().状态条1->partText(1), QStringLiteral("书页：  1  /  0  页"));
    EXPECT_FALSE(ui().上一章->isEnabled());
    EXPECT_FALSE(ui().下一章->isEnabled());
}

TEST_F(ReadingWindow, TheHtmlBoxNeverReadsLocalFiles) {
    // A real picture, so reading it would show.
    QImage secret(4, 4, QImage::Format_RGB32);
    secret.fill(Qt::red);
    // PNG content under a .gif name, so any read of the file would give a non-null image.
    ASSERT_TRUE(secret.save(QString::fromStdString((home.root() / "secret.gif").string()), "PNG"));
    const QString page = QStringLiteral("<img src=\"file://%1\"><img src=\"%1\">"
                                        "<link rel=stylesheet href=\"file://%1\">")
                             .arg(QString::fromStdString((home.root() / "secret.gif").string()));
    ui().图片显示框->showPage(page);
    for (const QString& name :
         {QStringLiteral("file://") + QString::fromStdString((home.root() / "secret.gif").string()),
          QString::fromStdString((home.root() / "secret.gif").string())}) {
        // Neither name may have been loaded into the document as an image.
        EXPECT_TRUE(ui().图片显示框->document()
                        ->resource(QTextDocument::ImageResource, QUrl(name))
                        .value<QImage>()
                        .isNull());
    }
    EXPECT_EQ(ui().进度条1->value(), 100); // nothing to fetch
}

} // namespace
