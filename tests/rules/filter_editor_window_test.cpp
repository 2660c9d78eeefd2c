/*
 * Drives the reading-settings window, which edits a site's HTML filter list, through the main
 * window fixture against a local demo site. Each test opens the window from the title bar, finds
 * controls by object name under it, types at the end of the box, saves, and closes it with its
 * chrome button. Dialogs are recorded in dialogs.shown and answered from dialogs.confirmAnswers.
 * The tests check the questions asked, the rule files' exact bytes, and that the unsaved state
 * comes from comparing the box with the list as loaded, and that it survives a failed write and a
 * close.
 */
#include "platform/control_text_ui.h"
#include "rules/filter_editor_window.h"
#include "rules/filter_list.h"
#include "rules/site_rules.h"
#include "support/demo_rules.h"
#include "support/main_window_fixture.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "tools/demo_site/demo_site.h"

#include <QApplication>
#include <QFrame>
#include <gtest/gtest.h>

#include <filesystem>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// These are the exact texts expected. questions() joins caption and text, so whole entries compare
// at once.
const QString kCloseQuestion = QStringLiteral("规则未保存，是否保存退出？");
const QString kSwitchQuestion = QStringLiteral("本次规则未保存，是否保存？");
const QString kUnsavedCaption = QStringLiteral("规则未保存");

// The rule file's bytes with the value of its HTML line replaced: what a write of that one
// value may change.
std::string withHtmlValue(const std::string& file, const std::string& value) {
    const size_t start = file.find("\r\nHTML=");
    EXPECT_NE(start, std::string::npos);
    // The seven bytes of "\r\nHTML=" are skipped, so valueStart is the value's first byte. For
    // "..\r\nHTML=a|\r\nX", only "a|" is replaced and every other byte is kept.
    const size_t valueStart = start + 7;
    const size_t end = file.find("\r\n", valueStart);
    return file.substr(0, valueStart) + value + file.substr(end);
}

class FilterEditorWindowTest : public test::MainWindowFixture {
protected:
    // The port the site got is read back with site.port() and written into the rules before the
    // main window opens. A failed start stops the test here.
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
        open();
    }

    // Opens the settings through the main window's title bar, as the user does.
    FilterEditorWindow* openSettings() {
        ui().标题栏按钮_设置->click();
        FilterEditorWindow* w = window().readingSettingsWindow();
        // A missing window is a recorded failure and returns null, so callers that need it assert.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The lookup is fresh on every call, under whichever settings window is current. After a close
    // and reopen it therefore finds the new window's controls.
    template <typename T> T* control(const char* name) {
        FilterEditorWindow* w = window().readingSettingsWindow();
        T* found = w ? w->findChild<T*>(QString::fromUtf8(name)) : nullptr;
        if (!found) {
            ADD_FAILURE() << "the settings window has no control " << name;
        }
        return found;
    }
    QPlainTextEdit* box() { return control<QPlainTextEdit>("编辑框1"); }
    QComboBox* siteBox() { return control<QComboBox>("组合框1"); }
    QLabel* savedLabel() { return control<QLabel>("标签2"); }
    void save() { control<QPushButton>("按钮1")->click(); }
    // Typing at the end of the box, as far as the window can tell.
    void type(const QString& text) {
        // Moving to the end first appends after the loaded list. Later checks rely on this through
        // endsWith and loaded plus the typed text.
        box()->moveCursor(QTextCursor::End);
        box()->insertPlainText(text);
    }
    // The close button of the window's own chrome; the window is gone afterwards.
    void closeSettings() {
        control<PictureButton>("标题栏按钮_关闭")->click();
        // Flushing posted deferred deletions lets the window's removal take effect before
        // readingSettingsWindow() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window().readingSettingsWindow(), nullptr);
    }
    // The questions asked since the last look, as "caption: text".
    QStringList questions() {
        // Every recorded dialog must be a yes/no warning. Clearing the record means the next call
        // sees only new questions.
        QStringList out;
        for (const auto& s : dialogs.shown) {
            EXPECT_EQ(s.kind, QStringLiteral("yesno"));
            EXPECT_EQ(s.icon, MessageIcon::Warning);
            out << s.caption + QStringLiteral(": ") + s.text;
        }
        dialogs.shown.clear();
        return out;
    }
    static QString asked(const QString& text) {
        return kUnsavedCaption + QStringLiteral(": ") + text;
    }

    demo::DemoSite site;
};

// Covers modality, parent, size, the frame's place and the loaded list for site zero. A close with
// no edit asks nothing.
TEST_F(FilterEditorWindowTest,
       TheTitleBarOpensItModalWithSiteZerosListAndAnUntouchedCloseAsksNothing) {
    FilterEditorWindow* w = openSettings();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    EXPECT_EQ(w->parentWidget(), &window());
    EXPECT_EQ(w->size(), QSize(380, 250));
    EXPECT_EQ(control<QLabel>("标题栏")->text(), QStringLiteral("  阅读设置  -  岚溪小说阅读器"));
    // The frame ends inside the window, so the save button below the list shows whole.
    EXPECT_EQ(control<QFrame>("选择夹1")->geometry(), QRect(14, 33, 352, 205));
    // translated(14, 33) maps the button's rectangle from the frame's coordinates into the
    // window's, using the frame origin checked just above.
    EXPECT_TRUE(w->rect().contains(control<QPushButton>("按钮1")->geometry().translated(14, 33)));
    EXPECT_EQ(siteBox()->currentIndex(), 0);
    EXPECT_EQ(siteBox()->itemText(1), QStringLiteral("一号站"));
    EXPECT_EQ(box()->toPlainText(), FromGbk(ReadFilterList(0)));
    EXPECT_FALSE(box()->toPlainText().isEmpty());
    EXPECT_TRUE(box()->toolTip().contains(QStringLiteral("#换行")));
    EXPECT_FALSE(savedLabel()->isVisible());

    closeSettings();
    EXPECT_TRUE(dialogs.shown.empty());
}

// The box is compared with the list as loaded: after a save, putting the saved text back in
// is still an edit.
TEST_F(FilterEditorWindowTest, AfterASaveAnEditBackToTheSavedTextStillCountsAsUnsaved) {
    openSettings();
    const QString loaded = box()->toPlainText();
    type(QStringLiteral("甲乙%&丙|"));
    save();
    EXPECT_TRUE(savedLabel()->isVisible());
    EXPECT_EQ(ReadFilterList(0), ToGbk(loaded + QStringLiteral("甲乙%&丙|")));

    // The text now equals what was saved but not the list as loaded, so the close still asks.
    box()->setPlainText(box()->toPlainText());
    closeSettings();
    EXPECT_EQ(questions(), QStringList{asked(kCloseQuestion)});

    // No dropped the mark: the next opening closes without asking.
    openSettings();
    EXPECT_FALSE(savedLabel()->isVisible());
    closeSettings();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FilterEditorWindowTest, WithNoListInTheFileEditsMarkNothing) {
    const std::string file = test::ReadBytes(RulePath(0));
    // Searching from start + 2 skips the leading line break, so the next "\r\n" found is the HTML
    // line's end. Keeping that break keeps the neighbouring lines apart.
    const size_t start = file.find("\r\nHTML=");
    const std::string withoutList =
        file.substr(0, start) + file.substr(file.find("\r\n", start + 2));
    test::WriteBytes(RulePath(0), withoutList);

    // With no list in the file, typed edits are not tracked: the close asks nothing and the file
    // stays byte for byte.
    openSettings();
    EXPECT_TRUE(box()->toPlainText().isEmpty());
    type(QStringLiteral("甲%&乙|"));
    closeSettings();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(test::ReadBytes(RulePath(0)), withoutList);
}

TEST_F(FilterEditorWindowTest, SwitchingSitesWithUnsavedEditsSavesIntoTheSiteShownOnYesOnly) {
    // Both answers run in one fixture. The rules are re-pointed and the before-bytes are read on
    // each pass, because the Yes pass rewrote site zero's file.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        test::PointRulesAtPort(site.port());
        const std::string before = test::ReadBytes(RulePath(0));
        const std::string site1Before = test::ReadBytes(RulePath(1));
        openSettings();
        type(QStringLiteral("甲%&乙|"));
        // The edit is captured before the switch, because afterwards the box shows site one's
        // list.
        const std::string edited = ToGbk(box()->toPlainText());

        dialogs.confirmAnswers = {yes};
        siteBox()->setCurrentIndex(1);
        EXPECT_EQ(questions(), QStringList{asked(kSwitchQuestion)});
        // On Yes only the HTML value of site zero's file changes. Site one's file is untouched by
        // either answer.
        EXPECT_EQ(test::ReadBytes(RulePath(0)), yes ? withHtmlValue(before, edited) : before);
        EXPECT_EQ(test::ReadBytes(RulePath(1)), site1Before);
        EXPECT_EQ(box()->toPlainText(), FromGbk(ReadFilterList(1)));
        EXPECT_EQ(window().readingSettingsWindow()->shownSite(), 1);
        EXPECT_FALSE(savedLabel()->isVisible());

        // Either answer leaves nothing unsaved, and the load itself was no edit.
        closeSettings();
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

TEST_F(FilterEditorWindowTest, AFailedWriteSaysSoAndKeepsTheListUnsavedAlsoPastTheClose) {
    openSettings();
    type(QStringLiteral("甲%&乙|"));
    // A folder where the rule file was: it can be neither read nor replaced.
    std::filesystem::remove(RulePath(0));
    // A folder in the rule file's place makes both reading and replacing it fail.
    std::filesystem::create_directory(RulePath(0));

    save();
    // The count is asserted before indexing, so a missing dialog stops the test instead of reading
    // past the end.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("保存失败！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Error);
    dialogs.shown.clear();
    EXPECT_FALSE(savedLabel()->isVisible());
    EXPECT_TRUE(box()->toPlainText().endsWith(QStringLiteral("甲%&乙|")));

    // Yes at a site switch fails too: the switch is undone and the edits stay.
    dialogs.confirmAnswers = {true};
    // After the failed save the combo box returns to index 0 and the typed text stays.
    siteBox()->setCurrentIndex(1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, kSwitchQuestion);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("保存失败！"));
    dialogs.shown.clear();
    EXPECT_EQ(siteBox()->currentIndex(), 0);
    EXPECT_TRUE(box()->toPlainText().endsWith(QStringLiteral("甲%&乙|")));

    // Yes at the close fails as well; the window closes anyway, and the list stays unsaved.
    dialogs.confirmAnswers = {true};
    closeSettings();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, kCloseQuestion);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("保存失败！"));
    dialogs.shown.clear();

    // Closing after a failed save still leaves the list unsaved, so the next close asks again.
    openSettings();
    closeSettings();
    EXPECT_EQ(questions(), QStringList{asked(kCloseQuestion)});
}

// A typed newline is stored as "#换行", so the value stays on its one line. withHtmlValue shows no
// other byte of the file moved.
TEST_F(FilterEditorWindowTest, ALineBreakTypedIsStoredAsTheListsMarkOnTheValuesOneLine) {
    const std::string before = test::ReadBytes(RulePath(0));
    openSettings();
    const std::string loaded = ToGbk(box()->toPlainText());
    type(QStringLiteral("甲%&乙\n丙|"));
    save();
    const std::string expected = loaded + "甲%&乙#换行丙|"_gbk;
    EXPECT_EQ(ReadFilterList(0), expected);
    EXPECT_EQ(test::ReadBytes(RulePath(0)), withHtmlValue(before, expected));
    closeSettings();
}

TEST_F(FilterEditorWindowTest, AListSavedForSiteZeroCleansTheNextChapterShown) {
    // The lambda selects site zero, enters the rdzw chapter address, clicks 读取 and returns the
    // text shown.
    auto readChapter = [&] {
        reader().reading.currentSiteIndex = 0;
        ui().编辑框1->setText(
            QStringLiteral("http://rdzw.localhost:%1/Html/Book/2/2445/24450003.shtml")
                .arg(site.port()));
        ui().读取->click();
        return ui().编辑框2->toPlainText();
    };
    const QString plain = readChapter();
    ASSERT_TRUE(plain.contains(QStringLiteral("。")));
    // With no "◎" in the plain text, the later count of "◎" can only come from replaced "。".
    ASSERT_FALSE(plain.contains(QStringLiteral("◎")));

    openSettings();
    type(QStringLiteral("。%&◎|"));
    save();
    closeSettings();

    const QString cleaned = readChapter();
    EXPECT_FALSE(cleaned.contains(QStringLiteral("。")));
    EXPECT_EQ(cleaned.count(QStringLiteral("◎")), plain.count(QStringLiteral("。")));
}

TEST_F(FilterEditorWindowTest, ItsMinimiseButtonDoesNothing) {
    FilterEditorWindow* w = openSettings();
    ASSERT_NE(w, nullptr);
    // After the click and an event pass, the window stays visible and is not minimised.
    control<PictureButton>("标题栏按钮_最小化")->click();
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    closeSettings();
}

} // namespace
