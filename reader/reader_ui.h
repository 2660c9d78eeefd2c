#pragma once
// What the reading code drives, handed over once by the window that owns the controls: the
// widgets by their role (the design's names beside them), the few things it asks of that
// window, and the state it keeps between commands.
#include "reader/chapter_prefetch_ui.h"
#include "reader/local_text.h"
#include "reader/reading_state.h"

#include <QString>

#include <functional>
#include <string>

class HtmlBox;
class PartStatusBar;
class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace lanxi {

struct ReaderControls {
    QWidget* window = nullptr;       // the reading window, restored when minimised
    QLineEdit* addressBox = nullptr; // 编辑框1: its tag follows the text
    QLabel* addressLabel = nullptr;  // 标签1: the caption in front of the address box
    QLabel* chapterLabel = nullptr;  // 标签3: chapter title; tag "真" = a local file is open
    QPlainTextEdit* readingPane = nullptr; // 编辑框2
    HtmlBox* pageView = nullptr;           // 图片显示框: picture chapters
    PartStatusBar* statusBar = nullptr;    // 状态条1
    QPushButton* readButton = nullptr; // 读取: tag = the chapter title shown, or the page position
    QPushButton* nextButton = nullptr;      // 下一章: tag = the next chapter's address
    QPushButton* previousButton = nullptr;  // 上一章: tag = the previous chapter's address
    QPushButton* bookmarkButton = nullptr;  // 加书签: tag = the chapter's address
    QPushButton* bookPageButton = nullptr;  // 书页按钮: tag = the book number
    QPushButton* directoryButton = nullptr; // 超级按钮1: tag = the last good directory
    QPushButton* panelToggle = nullptr;     // 缩放按钮
    QTreeWidget* directoryTree = nullptr;   // 树型框1: tag = the chapter address template
    QLabel* directoryStatus = nullptr;      // 标签4
    QAction* openItem = nullptr;            // the context menu's 打开
};

struct ReaderHooks {
    std::function<void()> saveLocalPosition;           // leaving a local file records its page
    std::function<std::string()> savedLocalPosition;   // "<length>|<position>" as stored
    std::function<void(const QString&)> appendLogText; // to the activity log, as it stands
    std::function<void(const QString&)> showSubject; // the book (or "本地图书") in the caption
};

struct PanelState {
    bool directoryCollapsed = false;
    int savedDirectoryWidth = 0; // the tree's width before the panel collapsed
};

struct ReaderContext {
    ReaderContext() = default;
    // One context per window: a copy would quietly keep state of its own.
    ReaderContext(const ReaderContext&) = delete;
    ReaderContext& operator=(const ReaderContext&) = delete;

    ReaderControls controls;
    ReaderHooks hooks;
    ReadingState reading;
    LocalTextState local;
    PanelState panel;
    ChapterPrefetch prefetch;
};

} // namespace lanxi
