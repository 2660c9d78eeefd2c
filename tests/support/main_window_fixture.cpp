/*
 * Finds the main window's controls by object name and keeps the temporary folder inside the test's
 * home for the fixture's lifetime. open() rebuilds the window and its controls in a fixed order.
 */
#include "support/main_window_fixture.h"

#include <cstdlib>

namespace lanxi::test {
namespace {

// A control the design names; a renamed control fails the test that needs it at once.
template <typename T> T* named(QWidget& window, const char* name) {
    // A failure here is non-fatal. The member is left as nullptr, and a test that uses it then
    // fails.
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found) {
        ADD_FAILURE() << "the main window has no control " << name;
    }
    return found;
}

} // namespace

MainControls::MainControls(QWidget& w)
    : 编辑框1(named<QLineEdit>(w, "编辑框1")), 编辑框2(named<QPlainTextEdit>(w, "编辑框2")),
      编辑框3(named<QPlainTextEdit>(w, "编辑框3")), 标签1(named<QLabel>(w, "标签1")),
      标签3(named<QLabel>(w, "标签3")), 标签4(named<QLabel>(w, "标签4")),
      透明标签1(named<QLabel>(w, "透明标签1")), 透明标签2(named<RaisedLabel>(w, "透明标签2")),
      图片显示框(named<HtmlBox>(w, "图片显示框")), 状态条1(named<PartStatusBar>(w, "状态条1")),
      树型框1(named<QTreeWidget>(w, "树型框1")), 外形框1(named<QFrame>(w, "外形框1")),
      读取(named<QPushButton>(w, "读取")), 下一章(named<QPushButton>(w, "下一章")),
      上一章(named<QPushButton>(w, "上一章")), 加书签(named<QPushButton>(w, "加书签")),
      书页按钮(named<QPushButton>(w, "书页按钮")), 书架(named<QPushButton>(w, "书架")),
      超级按钮1(named<QPushButton>(w, "超级按钮1")), 缩放按钮(named<QPushButton>(w, "缩放按钮")),
      按钮1(named<QPushButton>(w, "按钮1")), 进度条1(named<QProgressBar>(w, "进度条1")),
      组合框1(named<QComboBox>(w, "组合框1")), 组合框2(named<QComboBox>(w, "组合框2")),
      颜色(named<ColourPicker>(w, "颜色")), 按钮2(named<QPushButton>(w, "按钮2")),
      按钮3(named<QPushButton>(w, "按钮3")), 按钮6(named<QPushButton>(w, "按钮6")),
      按钮7(named<QPushButton>(w, "按钮7")), 按钮8(named<QPushButton>(w, "按钮8")),
      图片框1(named<QLabel>(w, "图片框1")), 标题栏(named<QLabel>(w, "标题栏")),
      标题栏按钮_关闭(named<PictureButton>(w, "标题栏按钮_关闭")),
      标题栏按钮_最大化(named<PictureButton>(w, "标题栏按钮_最大化")),
      标题栏按钮_最小化(named<PictureButton>(w, "标题栏按钮_最小化")),
      标题栏按钮_设置(named<PictureButton>(w, "标题栏按钮_设置")),
      搜索框(named<QLineEdit>(w, "搜索框")), 搜索钮(named<PictureButton>(w, "搜索钮")),
      菜单关于软件(named<QAction>(w, "菜单关于软件")),
      菜单访问官方站(named<QAction>(w, "菜单访问官方站")), 菜单打开(named<QAction>(w, "菜单打开")),
      菜单退出(named<QAction>(w, "菜单退出")),
      菜单打开TXT小说(named<QAction>(w, "菜单打开TXT小说")),
      菜单打开网络地址(named<QAction>(w, "菜单打开网络地址")) {}

// `home` is a member, so it already exists here and its root can be used. hadTmp_ tells "was
// unset" apart from "was set", so the destructor can restore either state.
MainWindowFixture::MainWindowFixture() {
    // The start page and picture chapters go to the temporary folder: keep them inside
    // this test's folder.
    if (const char* old = std::getenv("TMPDIR")) {
        oldTmp_ = old;
        hadTmp_ = true;
    }
    setenv("TMPDIR", home.root().c_str(), 1);
}

MainWindowFixture::~MainWindowFixture() {
    // The controls point into the window, so they go first. The window goes before TMPDIR is
    // restored, while anything it writes still targets the test's folder.
    controls_.reset();
    window_.reset();
    if (hadTmp_) {
        setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

MainWindow& MainWindowFixture::open() {
    // The window that goes first lets go of what the program holds once (the bookshelf).
    controls_.reset();
    window_.reset();
    window_ = std::make_unique<MainWindow>();
    window_->show();
    controls_ = std::make_unique<MainControls>(*window_);
    return *window_;
}

} // namespace lanxi::test
