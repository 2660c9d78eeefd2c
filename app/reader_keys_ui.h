#pragma once
// The reader's keys: → next chapter, ← previous chapter, Ctrl+↑ bookmark, Ctrl+↓ the
// bookshelf and, in the Up/Down paging mode, ↑ and ↓ page the text. They belong to the main
// window while it is the active window, whichever of its controls has the focus. A tick once
// a second takes them when the window has come to the front and gives them back when it has
// lost it, logging each change, and keeps the drawn title bar's caption in step with the
// window caption.
#include "platform/window_hotkeys_ui.h"

#include <QObject>

#include <functional>
#include <string_view>

class QLabel;
class QPushButton;
class QWidget;

namespace lanxi {

class RaisedLabel;

struct ReaderKeyControls {
    QWidget* window = nullptr;
    QPushButton* nextButton = nullptr;     // 下一章
    QPushButton* previousButton = nullptr; // 上一章
    QPushButton* bookmarkButton = nullptr; // 加书签
    QLabel* chapterLabel = nullptr;        // 标签3: its tag says whether a local file is read
    RaisedLabel* pagingLabel = nullptr;    // 透明标签2
    QLabel* titleBar = nullptr;            // 标题栏
};

struct ReaderKeyCommands {
    std::function<bool()> readerBusy;
    std::function<void()> readNext;
    std::function<void()> readPrevious;
    std::function<void()> addBookmark;
    std::function<void()> openBookshelf;
    std::function<void(bool up)> page;
    std::function<void(std::string_view gbkLine)> appendLog;
};

class ReaderKeys : public QObject {
    Q_OBJECT
public:
    ReaderKeys(const ReaderKeyControls& controls, ReaderKeyCommands commands);

    // The registration ids of →, ←, Ctrl+↑, Ctrl+↓, ↑, ↓; 0 while not registered.
    struct Ids {
        int right = 0, left = 0, ctrlUp = 0, ctrlDown = 0, up = 0, down = 0;
    };
    const Ids& ids() const { return ids_; }
    bool hotkeysRegistered() const { return registered_; }
    bool upDownPagingMode() const { return upDownPaging_; }

    void HotkeyTick();
    void DispatchHotkey(int id);
    // A left press on 透明标签2.
    void SwitchUpDownPaging();
    // At shut-down: every key goes back, whatever its state.
    void ReleaseAll();

private:
    void RegisterReaderHotkeys();
    void UnregisterReaderHotkeys();
    void ReadNextOrStop();
    void ReadPreviousOrStop();

    ReaderKeyControls controls_;
    ReaderKeyCommands commands_;
    WindowHotkeys hotkeys_;
    Ids ids_;
    bool registered_ = false;
    bool upDownPaging_ = false;
};

} // namespace lanxi
