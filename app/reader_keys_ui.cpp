/*
 * Keeps the reader's hotkeys registered only while the main window is the active window, and turns
 * each hotkey press into a reader command. HotkeyTick, run once a second, registers or releases
 * the keys and records each held key's id; DispatchHotkey matches an incoming id against those
 * ids. The paging label carries two states: its text tells whether ↑↓ paging is switched on, and
 * its tag tells whether ↑ and ↓ are currently registered ("1") or not ("0").
 */
#include "app/reader_keys_ui.h"

#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "text/gbk_convert.h"
#include "ui/raised_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <utility>

namespace lanxi {

using namespace lanxi::literals;

// Parented to the main window so it is destroyed with it; every hotkey press the window receives
// comes back through DispatchHotkey.
ReaderKeys::ReaderKeys(const ReaderKeyControls& controls, ReaderKeyCommands commands)
    : QObject(controls.window), controls_(controls), commands_(std::move(commands)),
      hotkeys_(controls.window, [this](int id) { DispatchHotkey(id); }) {}

void ReaderKeys::RegisterReaderHotkeys() {
    ids_.right = hotkeys_.registerKey(Qt::Key_Right, false);
    ids_.left = hotkeys_.registerKey(Qt::Key_Left, false);
    ids_.ctrlUp = hotkeys_.registerKey(Qt::Key_Up, true);
    ids_.ctrlDown = hotkeys_.registerKey(Qt::Key_Down, true);
}

void ReaderKeys::UnregisterReaderHotkeys() {
    // Each id goes back to 0, the value DispatchHotkey ignores, so a press arriving after release
    // matches nothing.
    for (int* id : {&ids_.right, &ids_.left, &ids_.ctrlUp, &ids_.ctrlDown}) {
        hotkeys_.unregisterKey(*id);
        *id = 0;
    }
}

void ReaderKeys::HotkeyTick() {
    QWidget* front = QApplication::activeWindow();
    if (front == controls_.window) {
        if (!registered_) {
            RegisterReaderHotkeys();
            commands_.appendLog("注册热键 o(∩_∩)o"_gbk);
            registered_ = true;
        }
        // ↑ and ↓ are taken only when paging is on and the tag says they are not yet held; setting
        // the tag to "1" keeps the next tick from registering them a second time.
        if (upDownPaging_ && Tag(controls_.pagingLabel) == "0") {
            ids_.up = hotkeys_.registerKey(Qt::Key_Up, false);
            ids_.down = hotkeys_.registerKey(Qt::Key_Down, false);
            SetTag(controls_.pagingLabel, "1");
        }
    } else {
        if (registered_) {
            UnregisterReaderHotkeys();
            // QApplication::activeWindow is null when no window of this program is active, so the
            // log then shows 0.
            const auto handle = front ? static_cast<unsigned long long>(front->winId()) : 0ULL;
            commands_.appendLog("撤销热键 o(︶︿︶)o  hwnd:"_gbk + std::to_string(handle));
            registered_ = false;
        }
        // ↑ and ↓ are released whenever the window is not in front, whether or not paging is still
        // switched on.
        if (Tag(controls_.pagingLabel) == "1") {
            hotkeys_.unregisterKey(ids_.up);
            hotkeys_.unregisterKey(ids_.down);
            ids_.up = ids_.down = 0;
            SetTag(controls_.pagingLabel, "0");
        }
    }
    const QString caption = QStringLiteral("  ") + controls_.window->windowTitle();
    // Compared first, so the title bar is set only when the window caption has changed rather than
    // on every tick.
    if (controls_.titleBar->text() != caption) {
        controls_.titleBar->setText(caption);
    }
}

void ReaderKeys::DispatchHotkey(int id) {
    // Ids of keys not held are 0, so an id of 0 would match every one of them; presses while the
    // reader is busy are dropped.
    if (id == 0 || commands_.readerBusy()) {
        return;
    }
    if (id == ids_.right) {
        ReadNextOrStop();
    } else if (id == ids_.left) {
        ReadPreviousOrStop();
    } else if (id == ids_.ctrlUp) {
        if (controls_.bookmarkButton->isEnabled()) {
            commands_.addBookmark();
        }
    } else if (id == ids_.ctrlDown) {
        commands_.openBookshelf();
    } else if (id == ids_.up) {
        commands_.page(true);
    } else if (id == ids_.down) {
        commands_.page(false);
    }
}

// At the last chapter the book goes on the shelf, so that its next chapter is found when
// it comes out; a local file has no shelf to go on.
void ReaderKeys::ReadNextOrStop() {
    if (controls_.nextButton->isEnabled()) {
        commands_.readNext();
        return;
    }
    AppDialogs().message(controls_.window, QStringLiteral("已经到最后一章了！~"), QString());
    // A tag of 真 on the chapter label marks a local file; any other tag adds the bookmark after
    // the message has been shown.
    if (Tag(controls_.chapterLabel) != "真"_gbk) {
        commands_.addBookmark();
    }
}

void ReaderKeys::ReadPreviousOrStop() {
    if (controls_.previousButton->isEnabled()) {
        commands_.readPrevious();
        return;
    }
    AppDialogs().message(controls_.window, QStringLiteral("已经到最前一章了！~"), QString());
}

// On: the next tick takes ↑ and ↓. Off: they stay until the window next loses the front.
void ReaderKeys::SwitchUpDownPaging() {
    RaisedLabel* label = controls_.pagingLabel;
    // The label's text is the mode flag: the plain text means paging is off, so this press
    // switches it on.
    if (label->text() == QStringLiteral("用↑↓翻页")) {
        label->setText(QStringLiteral("用↑↓翻页中"));
        label->setTextColour(QColor(255, 0, 0));
        label->setRaised(true);
        upDownPaging_ = true;
        // Keys still held from an earlier switch stay as they are: taking them a second time
        // would fail and lose their ids.
        if (Tag(label) != "1") {
            SetTag(label, "0");
        }
    } else {
        label->setText(QStringLiteral("用↑↓翻页"));
        label->setTextColour(QColor(0, 0, 255));
        label->setRaised(false);
        upDownPaging_ = false;
    }
}

void ReaderKeys::ReleaseAll() {
    UnregisterReaderHotkeys();
    hotkeys_.unregisterKey(ids_.up);
    hotkeys_.unregisterKey(ids_.down);
    ids_.up = ids_.down = 0;
    registered_ = false;
}

} // namespace lanxi
