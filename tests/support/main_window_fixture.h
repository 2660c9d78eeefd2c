#pragma once
// One fixture for every test of the main window: a throw-away home, scripted dialogs, the
// temporary folder inside the test's folder, and the window's controls found by their
// design names (tests never include the window's generated form header).
#include "app/main_window.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "ui/colour_picker.h"
#include "ui/html_box.h"
#include "ui/part_status_bar.h"
#include "ui/raised_label.h"
#include "ui/window_chrome.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lanxi::test {

struct MainControls {
    explicit MainControls(QWidget& window);

    QLineEdit* 编辑框1;
    QPlainTextEdit* 编辑框2;
    QPlainTextEdit* 编辑框3;
    QLabel* 标签1;
    QLabel* 标签3;
    QLabel* 标签4;
    QLabel* 透明标签1;
    RaisedLabel* 透明标签2;
    HtmlBox* 图片显示框;
    PartStatusBar* 状态条1;
    QTreeWidget* 树型框1;
    QFrame* 外形框1;
    QPushButton* 读取;
    QPushButton* 下一章;
    QPushButton* 上一章;
    QPushButton* 加书签;
    QPushButton* 书页按钮;
    QPushButton* 书架;
    QPushButton* 超级按钮1;
    QPushButton* 缩放按钮;
    QPushButton* 按钮1;
    QProgressBar* 进度条1;
    QComboBox* 组合框1;
    QComboBox* 组合框2;
    ColourPicker* 颜色;
    QPushButton* 按钮2;
    QPushButton* 按钮3;
    QPushButton* 按钮6;
    QPushButton* 按钮7;
    QPushButton* 按钮8;
    QLabel* 图片框1;
    QLabel* 标题栏;
    PictureButton* 标题栏按钮_关闭;
    PictureButton* 标题栏按钮_最大化;
    PictureButton* 标题栏按钮_最小化;
    PictureButton* 标题栏按钮_设置;
    QLineEdit* 搜索框;
    PictureButton* 搜索钮;
    QAction* 菜单关于软件;
    QAction* 菜单访问官方站;
    QAction* 菜单打开;
    QAction* 菜单退出;
    QAction* 菜单打开TXT小说;
    QAction* 菜单打开网络地址;
};

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture();
    ~MainWindowFixture() override;

    // Opens (another) main window and shows it.
    MainWindow& open();
    MainWindow& window() { return *window_; }
    MainControls& ui() { return *controls_; }
    ReaderContext& reader() { return window_->reader(); }

    TempHome home;
    ScriptedDialogs dialogs;

private:
    std::string oldTmp_;
    bool hadTmp_ = false;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MainControls> controls_;
};

} // namespace lanxi::test
