#include "app/main_window.h"

#include "app/activity_log.h"
#include "app/reader_keys_ui.h"
#include "app/settings.h"
#include "discover/book_info_window.h"
#include "discover/category_window.h"
#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "platform/event_wait_ui.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/program_version.h"
#include "reader/chapter_ui.h"
#include "reader/directory_panel_ui.h"
#include "reader/directory_ui.h"
#include "reader/embedded_page.h"
#include "reader/local_text_ui.h"
#include "rules/site_rules.h"
#include "shelf/add_bookmark_ui.h"
#include "shelf/bookshelf_store.h"
#include "shelf/bookshelf_window.h"
#include "text/gbk_convert.h"
#include "ui/button_skin.h"
#include "ui/raised_label.h"
#include "ui_main_window.h"
#include "update/update_files.h"
#include "update/update_ui.h"
#include "update/updater_loader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

constexpr double kWindowOpacity = 245.0 / 255.0;
constexpr int kStartupTimerInterval = 500;
constexpr int kHotkeyTimerInterval = 1000;
constexpr int kDefaultFontSize = 13;

const QString kHelpText =
    QStringLiteral("欢迎使用岚溪小说阅读器！\n\n"
                   "使用方法：\n"
                   "1. 右键菜单选“打开网络地址”，输入小说章节的网址开始阅读；\n"
                   "2. 用“下一章”“上一章”或键盘的 → ← 键翻章；\n"
                   "3. “加书签”把正在读的书放上书架，“书架”查看哪些书有更新；\n"
                   "4. 点击上方的提示文字、把文件拖进阅读区或用右键菜单打开本地TXT小说；\n"
                   "5. 右侧的颜色、风格和字体按钮可以调整阅读界面。\n\n"
                   "官方网站：http://lanxi.localhost:8733/    联系邮箱：support@lanxi.localhost");

QColor colourFromValue(long long value) {
    Rgb rgb = RgbFromColourValue(value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

long long valueFromColour(const QColor& c) {
    return ColourValueFromRgb({c.red(), c.green(), c.blue()});
}

// The picture with a see-through colour laid over its opaque pixels: the hover and pressed
// looks of a button that has one picture.
QPixmap Tinted(const QPixmap& picture, const QColor& tint) {
    QPixmap out = picture;
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(out.rect(), tint);
    return out;
}

void setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(this);
    // No system frame: the window draws its own title bar, edges and buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    move(50, 50);
    background_.set(QPixmap(QStringLiteral(":/art/main_background.png")));
    SetUpChrome();
    ui_->编辑框2->setPlainText(kHelpText);
    // The panel's lists are narrow: a smaller face lets "文本颜色" and "淡蓝风格" show whole.
    for (QComboBox* list : {ui_->组合框1, ui_->组合框2}) {
        QFont small = list->font();
        small.setPixelSize(11);
        list->setFont(small);
    }
    时钟1_ = new QTimer(this);
    HandControlsToReader();
    SetUpReaderKeys();
    BuildContextMenu();
    ConnectControls();
    OnCreated();
}

MainWindow::~MainWindow() {
    // Before the editor state it refers to goes.
    delete settingsWindow_.data();
    delete bookWindow_.data();
    delete shelfWindow_.data();
    delete categoryWindow_.data();
    // A window that goes without its shut-down (a test's) still lets go of the store.
    ReleaseBookshelf();
}

void MainWindow::HandControlsToReader() {
    ReaderControls& c = reader_.controls;
    c.window = this;
    c.addressBox = ui_->编辑框1;
    c.addressLabel = ui_->标签1;
    c.chapterLabel = ui_->标签3;
    c.readingPane = ui_->编辑框2;
    c.pageView = ui_->图片显示框;
    c.statusBar = ui_->状态条1;
    c.readButton = ui_->读取;
    c.nextButton = ui_->下一章;
    c.previousButton = ui_->上一章;
    c.bookmarkButton = ui_->加书签;
    c.bookPageButton = ui_->书页按钮;
    c.directoryButton = ui_->超级按钮1;
    c.panelToggle = ui_->缩放按钮;
    c.directoryTree = ui_->树型框1;
    c.directoryStatus = ui_->标签4;
    c.openItem = ui_->菜单打开;
    ReaderHooks& h = reader_.hooks;
    h.saveLocalPosition = [this] { SaveLocalPosition(); };
    h.savedLocalPosition = [] { return ReadLocalPosition(SettingsPath()); };
    h.appendLogText = [this](const QString& text) { AppendLogText(text); };
    h.showSubject = [this](const QString& subject) { setWindowTitle(ReaderCaption(subject)); };
}

void MainWindow::SetUpReaderKeys() {
    ReaderKeyControls c;
    c.window = this;
    c.nextButton = ui_->下一章;
    c.previousButton = ui_->上一章;
    c.bookmarkButton = ui_->加书签;
    c.chapterLabel = ui_->标签3;
    c.pagingLabel = ui_->透明标签2;
    c.titleBar = ui_->标题栏;
    ReaderKeyCommands k;
    k.readerBusy = [this] { return reader_.reading.readerBusy; };
    k.readNext = [this] { ReadNextChapter(reader_); };
    k.readPrevious = [this] { ReadPreviousChapter(reader_); };
    k.addBookmark = [this] { AddBookmark(); };
    k.openBookshelf = [this] { OpenBookshelfWindow(); };
    k.page = [this](bool up) { PageReadingPane(up); };
    k.appendLog = [this](std::string_view gbk) { AppendLog(gbk); };
    keys_ = new ReaderKeys(c, std::move(k));
    ui_->透明标签2->setTextColour(QColor(0, 0, 255));
    时钟2_ = new QTimer(this);
    时钟2_->setInterval(kHotkeyTimerInterval);
}

void MainWindow::ReadAddress(const std::string& address, int site) {
    reader_.reading.currentSiteIndex = site;
    ui_->编辑框1->setText(FromGbk(address));
    ReadAddressBox(reader_);
}

void MainWindow::LoadDirectory(const std::string& address, int site) {
    reader_.reading.currentSiteIndex = site;
    SetTag(ui_->编辑框1, address); // the recorded address; the box's text stays
    LoadChapterDirectory(reader_, address);
}

// The book window reads with the site it is given; the site being read stays as it is.
void MainWindow::ShowBookInformation(const std::string& bookPageAddress, int site) {
    if (!bookWindow_) {
        // Leaving the book window for the reader hides the bookshelf too.
        bookWindow_ = new BookInfoWindow(*this, [this] {
            if (shelfWindow_) {
                shelfWindow_->hide();
            }
            if (categoryWindow_) {
                categoryWindow_->hide();
            }
        });
        bookWindow_->setAttribute(Qt::WA_DeleteOnClose);
        // Over the reader rather than wherever the desktop would put it.
        bookWindow_->move(geometry().center() - bookWindow_->rect().center());
    }
    bookWindow_->ShowBookInformation(bookPageAddress, site);
}

void MainWindow::BringUp() {
    // Restored into the state it had: a maximised window stays maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Start-up steps that need the window, in their order.
void MainWindow::OnCreated() {
    ApplyButtonSkin(this, 1);
    setWindowOpacity(kWindowOpacity);
    CleanUpdateLeftovers();
    setWindowTitle(windowTitle() + QString::fromLatin1(kProgramVersion));
    LoadSettings();
    (void)WriteStartPage(StartPagePath()); // a failed write leaves the hidden box empty, no more
    ProcessPendingMessages();
    if (auto page = ReadFileBytes(StartPagePath())) {
        ui_->图片显示框->showPage(FromGbk(*page));
    }
    // The announcement and the silent update check hang off this timer's ticks.
    时钟1_->setInterval(kStartupTimerInterval);
    时钟1_->start();
    RegisterDropTarget(true);
    时钟2_->start(); // takes the reader's keys once the window is in front
    AppendLog(keys_->hotkeysRegistered() ? "真"_gbk : "假"_gbk);
    // Cuts the window to its 400 × 250 picture until the first layout (at the first show)
    // gives it its rounded outline.
    QFile picture(QStringLiteral(":/art/main_background.png"));
    if (picture.open(QIODevice::ReadOnly)) {
        ShapeWindowByPicture(this, picture.readAll(), Qt::white);
    }
}

void MainWindow::LoadSettings() {
    const Settings s = ReadSettings(SettingsPath());
    ui_->编辑框1->setText(FromGbk(s.lastAddress));
    SetTag(ui_->编辑框1, s.lastAddress);

    const int style = static_cast<int>(std::clamp<long long>(s.windowStyle, -1000, 1000));
    SetWindowStyle(style);
    if (style >= 1 && style <= 3) {
        ApplyButtonSkin(ui_->外形框1, style);
    }
    ui_->组合框2->setCurrentIndex(style - 1);

    ApplyBackgroundColour(colourFromValue(s.background));
    ApplyTextColour(colourFromValue(s.textColour));
    QFont font = ui_->编辑框2->font();
    // A size no font can have (a damaged file) falls back to the default size.
    font.setPointSize(s.fontSize >= 1 && s.fontSize <= 400 ? static_cast<int>(s.fontSize)
                                                           : kDefaultFontSize);
    ui_->编辑框2->setFont(font);
    ui_->颜色->setColour(ui_->编辑框2->palette().color(QPalette::Text));

    reader_.reading.prefetchNextChapter = s.prefetchNextChapter;
    if (s.directoryCollapsed) {
        CollapseDirectoryPanel(reader_);
    } else {
        reader_.panel.directoryCollapsed = false;
    }
    // An unusable file is left as it is; the shelf then stays empty until a restart.
    shelfOpen_ = OpenBookshelf();
    if (!shelfOpen_) {
        AppDialogs().message(this, QStringLiteral("数据库无法连接，请重启软件后重试！"), QString());
    }
    reader_.reading.readerBusy = true;
}

void MainWindow::SaveSettings() {
    Settings s;
    s.background = valueFromColour(ui_->编辑框2->palette().color(QPalette::Base));
    s.windowStyle = WindowStyle();
    s.textColour = valueFromColour(ui_->编辑框2->palette().color(QPalette::Text));
    s.fontSize = ui_->编辑框2->font().pointSize();
    s.lastAddress = ToGbk(ui_->编辑框1->text());
    s.directoryCollapsed = reader_.panel.directoryCollapsed;
    s.prefetchNextChapter = reader_.reading.prefetchNextChapter;
    // Shut-down goes on when the file cannot be written; there is nobody left to tell.
    (void)WriteSettings(SettingsPath(), s);
}

void MainWindow::SaveLocalPosition() {
    if (Tag(ui_->标签3) != "真"_gbk) {
        return;
    }
    (void)WriteLocalPosition(SettingsPath(),
                             ToGbk(ui_->状态条1->partText(2)) + "|" + Tag(ui_->读取));
    SetTag(ui_->标签3, "");
}

void MainWindow::AppendLog(std::string_view gbkText) {
    AppendLogText(FromGbkLines(FormatLogLine(LocalTimeNow(), gbkText)));
}

void MainWindow::AppendLogText(const QString& text) {
    QTextCursor cursor = ui_->编辑框3->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

QString MainWindow::ReaderCaption(const QString& subject) {
    return subject + QStringLiteral(" - 岚溪小说阅读器 v") + QString::fromLatin1(kProgramVersion) +
           QStringLiteral("  by:岚溪少年");
}

void MainWindow::ApplyBackgroundColour(const QColor& colour) {
    setPaletteColour(ui_->编辑框2, QPalette::Base, colour);
    setPaletteColour(ui_->树型框1, QPalette::Base, colour);
    setPaletteColour(this, QPalette::Window, colour);
    setAutoFillBackground(true);
    setPaletteColour(ui_->标签3, QPalette::Window, colour);
    ui_->标签3->setAutoFillBackground(true);
}

void MainWindow::ApplyTextColour(const QColor& colour) {
    setPaletteColour(ui_->编辑框2, QPalette::Text, colour);
    setPaletteColour(ui_->树型框1, QPalette::Text, colour);
    setPaletteColour(ui_->标签3, QPalette::WindowText, colour);
}

void MainWindow::LayoutMainWindow() {
    const int w = width();
    const int h = height();
    ApplyRoundCorners(this, 10);
    ui_->编辑框2->resize(ui_->编辑框2->width(), h - 95);
    ui_->外形框1->move(w - 85, ui_->外形框1->y());
    ui_->状态条1->setGeometry(5, ui_->编辑框2->height() + 63, w - 10, 20);
    const PanelState& panel = reader_.panel;
    const int paneWidth = w - 230 + (panel.directoryCollapsed ? panel.savedDirectoryWidth : 0);
    ui_->编辑框2->resize(paneWidth, ui_->编辑框2->height());
    ui_->编辑框1->resize(paneWidth - ui_->标签1->width() + 1, ui_->编辑框1->height());
    ui_->标签3->resize(ui_->编辑框1->width() + ui_->标签1->width(), ui_->标签3->height());
    ui_->图片显示框->resize(paneWidth, ui_->图片显示框->height());
    ui_->缩放按钮->resize(ui_->缩放按钮->width(), h - 70);
    ui_->树型框1->resize(ui_->树型框1->width(), ui_->编辑框2->height());
    ui_->图片显示框->resize(ui_->图片显示框->width(), ui_->编辑框2->height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutMainWindow();
    LayoutMainChrome(chrome_);
    UpdateMaximizeGlyph(chrome_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first size notification came before start-up shaped the window by its picture:
    // lay it out once more so that it shows whole.
    if (!firstShowDone_) {
        firstShowDone_ = true;
        LayoutMainWindow();
        LayoutMainChrome(chrome_);
        UpdateMaximizeGlyph(chrome_);
    }
}

// A maximise that leaves the size as it was (the platform's choice) still turns the glyph.
void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        UpdateMaximizeGlyph(chrome_);
    }
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    background_.paint(*this);
}

void MainWindow::SetUpChrome() {
    chrome_.window = this;
    chrome_.titleBar = ui_->标题栏;
    chrome_.close = ui_->标题栏按钮_关闭;
    chrome_.maximise = ui_->标题栏按钮_最大化;
    chrome_.minimise = ui_->标题栏按钮_最小化;
    chrome_.settings = ui_->标题栏按钮_设置;
    chrome_.leftEdge = ui_->窗口_左边;
    chrome_.rightEdge = ui_->窗口_右边;
    chrome_.bottomEdge = ui_->窗口_下面;
    chrome_.searchBox = ui_->搜索框;
    chrome_.searchButton = ui_->搜索钮;
    SetUpMainChrome(chrome_);
    const QPixmap search(QStringLiteral(":/art/search_button.png"));
    ui_->搜索钮->setPictures(search, Tinted(search, QColor(255, 255, 255, 70)),
                             Tinted(search, QColor(0, 30, 60, 60)));
    ui_->图片框1->setPixmap(QPixmap(QStringLiteral(":/art/maker_logo.png")));
    ui_->图片框1->setCursor(Qt::PointingHandCursor);
    setWindowIcon(QIcon(QStringLiteral(":/art/app_icon.png")));
}

void MainWindow::ReleaseBookshelf() {
    if (shelfOpen_) {
        shelfOpen_ = false;
        CloseBookshelf();
    }
}

lanxi::BookshelfWindow* MainWindow::bookshelfWindow() const {
    return shelfWindow_.data();
}

int MainWindow::windowStyle() const {
    return WindowStyle();
}

// Index of 组合框2: 0..2 are the styles 1..3. The hidden second lets every skinned button
// repaint in the new style.
void MainWindow::ChangeWindowStyle(int index) {
    if (index <= 2) {
        RemoveButtonSkin(ui_->外形框1);
        SetWindowStyle(index + 1);
        ApplyButtonSkin(ui_->外形框1, WindowStyle());
    }
    hide();
    WaitProcessingMessages(1000);
    show();
}

// What 颜色 edits, chosen in 组合框1: text colour, background colour, style, or a picture.
void MainWindow::ApplyAppearanceChoice(int index) {
    switch (index) {
    case 0:
        ui_->组合框2->hide();
        ui_->颜色->setColour(ui_->编辑框2->palette().color(QPalette::Text));
        break;
    case 1:
        ui_->组合框2->hide();
        ui_->颜色->setColour(ui_->编辑框2->palette().color(QPalette::Base));
        break;
    case 2:
        ui_->组合框2->show();
        ui_->组合框2->raise();
        break;
    case 3:
        ChooseBackgroundPicture();
        break;
    default:
        break;
    }
}

void MainWindow::ApplyChosenColour(const QColor& colour) {
    switch (ui_->组合框1->currentIndex()) {
    case 0:
        ApplyTextColour(colour);
        break;
    case 1:
        ApplyBackgroundColour(colour);
        break;
    default:
        break;
    }
}

// A cancelled dialog keeps the file name it held, which is read again; no readable file
// clears the picture.
void MainWindow::ChooseBackgroundPicture() {
    // Before any choice the dialog starts among the user's pictures.
    const QString folder = pictureDialogFile_.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : QFileInfo(pictureDialogFile_).path();
    const QString chosen = AppDialogs().openFile(
        this, QStringLiteral("选择图片..."),
        QStringLiteral("jpg图片（*.jpg）|*.jpg|bmp图片|*.bmp|所有文件(*.*)|*.*"), folder,
        QFileInfo(pictureDialogFile_).fileName());
    if (!chosen.isEmpty()) {
        pictureDialogFile_ = chosen;
    }
    QPixmap picture;
    if (!pictureDialogFile_.isEmpty()) {
        if (auto bytes = ReadFileBytes(pictureDialogFile_.toStdString())) {
            picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                 static_cast<uint>(bytes->size()));
        }
    }
    background_.set(picture);
    update();
}

void MainWindow::SetFontPreset(int size, bool bold) {
    QFont font = ui_->编辑框2->font();
    font.setPointSize(size);
    font.setBold(bold);
    ui_->编辑框2->setFont(font);
}

// One page up or down, as the Page Up and Page Down keys would.
void MainWindow::PageReadingPane(bool up) {
    if (reader_.reading.readerBusy) {
        return;
    }
    QWidget* target = ui_->图片显示框->isVisible() ? static_cast<QWidget*>(ui_->图片显示框)
                                                   : static_cast<QWidget*>(ui_->编辑框2);
    target->setFocus();
    const int key = up ? Qt::Key_PageUp : Qt::Key_PageDown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void MainWindow::OpenGiven(const QString& addressOrFile) {
    if (addressOrFile.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        addressOrFile.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        const std::string address = ToGbk(addressOrFile);
        ReadAddress(address, SiteOfAddress(address).value_or(0));
    } else {
        OpenLocalText(reader_, addressOrFile);
    }
}

void MainWindow::ShowAboutBox() {
    AppDialogs().message(
        this,
        QStringLiteral("岚溪小说阅读器 v") + QString::fromLatin1(kProgramVersion) +
            QStringLiteral("\n\n读网络小说与本地TXT小说的阅读器。\n\n"
                           "官方网站：%1\n联系邮箱：%2")
                .arg(QString::fromLatin1(kMakerHomePage), QString::fromLatin1(kMakerEmail)),
        QStringLiteral("关于软件"), MessageIcon::Information);
}

void MainWindow::VisitHomePage() {
    AppDialogs().openInBrowser(QString::fromLatin1(kMakerHomePage));
}

// First tick (500 ms): the announcement; second (3 s later): the silent update check; then
// the timer stops. The interval tells which tick this is.
void MainWindow::OnStartupTick() {
    if (时钟1_->interval() == kStartupTimerInterval) {
        时钟1_->setInterval(3000);
        FetchAnnouncement(reader_);
        return;
    }
    时钟1_->stop();
    CheckForUpdate(this, windowTitle(), UpdateHooksOfTheReader());
}

UpdateHooks MainWindow::UpdateHooksOfTheReader() {
    UpdateHooks hooks;
    hooks.install = [this](const UpdateInfo& info) {
        hide(); // the download window stands alone
        ProcessPendingMessages();
        return RunUpdater(info.downloadUrl, "update.zip", ProgramFileName(), info.signature);
    };
    // The new program takes over at once: no settings are written.
    hooks.endProgram = [] { std::_Exit(0); };
    return hooks;
}

// Made at each opening; it deletes itself when closed.
void MainWindow::OpenReadingSettings() {
    if (settingsWindow_) {
        ShowAppWindow(settingsWindow_, this, false);
        return;
    }
    settingsWindow_ = new FilterEditorWindow(filterEditor_, this, background_.picture());
}
// Loaded on first use, then only shown and hidden.
void MainWindow::OpenBookshelfWindow() {
    if (shelfWindow_) {
        ShowAppWindow(shelfWindow_, this, false);
        return;
    }
    shelfWindow_ = new BookshelfWindow(
        *this, this, [this](const std::string& gbk) { AppendLog(gbk); }, background_.picture());
}
// Loaded on first use, then only shown and hidden.
void MainWindow::OpenCategories() {
    if (categoryWindow_) {
        ShowAppWindow(categoryWindow_, this, false);
        return;
    }
    // A book page opened there leaves its number with 书页按钮, as a chapter read does.
    categoryWindow_ =
        new CategoryWindow(*this, this, background_.picture(),
                           [this](const std::string& number) { SetTag(ui_->书页按钮, number); });
}
// The current book's information page, read with the rules of the site being read.
void MainWindow::ShowCurrentBookInformation() {
    const int site = reader_.reading.currentSiteIndex;
    ShowBookInformation(BookPageUrl(Tag(ui_->书页按钮), std::to_string(site), true).url, site);
}

void MainWindow::AddBookmark() {
    lanxi::AddBookmark(reader_, [this] {
        if (shelfWindow_) {
            shelfWindow_->LoadBookmarkList();
        }
    });
}
void MainWindow::SearchFromMainWindow() {
    const QString keyword = ui_->搜索框->text();
    if (keyword.isEmpty() || keyword == QStringLiteral("搜索小说:")) {
        AppDialogs().message(this, QStringLiteral("请输入搜索内容！"), QStringLiteral("错误"),
                             MessageIcon::Information);
        return;
    }
    OpenBookshelfWindow();
    shelfWindow_->SearchFor(keyword);
}

void MainWindow::BuildContextMenu() {
    右键菜单_ = new QMenu(QStringLiteral("右键菜单"), this);
    右键菜单_->setObjectName(QStringLiteral("右键菜单"));
    右键菜单_->addAction(ui_->菜单打开);
    右键菜单_->addAction(ui_->菜单取消);
    右键菜单_->addAction(ui_->菜单打开TXT小说);
    右键菜单_->addAction(ui_->菜单打开网络地址);
    右键菜单_->addAction(ui_->菜单查看分类);
    右键菜单_->addSeparator();
    右键菜单_->addAction(ui_->菜单关于软件);
    右键菜单_->addAction(ui_->菜单检查更新);
    右键菜单_->addAction(ui_->菜单访问官方站);
    右键菜单_->addSeparator();
    右键菜单_->addAction(ui_->菜单退出);
}

void MainWindow::ShowMainMenu(bool showOpenItem) {
    ui_->菜单打开->setVisible(showOpenItem);
    右键菜单_->exec(QCursor::pos());
}

void MainWindow::ConnectControls() {
    connect(ui_->菜单退出, &QAction::triggered, this, &QWidget::close);
    connect(ui_->读取, &QPushButton::clicked, this, [this] { ReadTypedAddress(reader_); });
    connect(ui_->下一章, &QPushButton::clicked, this, [this] { ReadNextChapter(reader_); });
    connect(ui_->上一章, &QPushButton::clicked, this, [this] { ReadPreviousChapter(reader_); });
    connect(ui_->菜单打开网络地址, &QAction::triggered, this,
            [this] { OpenNetworkAddress(reader_); });
    connect(ui_->菜单打开, &QAction::triggered, this, [this] { OpenDirectoryChapter(reader_); });
    connect(ui_->树型框1, &QTreeWidget::itemDoubleClicked, this,
            [this] { OpenDirectoryChapter(reader_); });
    connect(ui_->超级按钮1, &QPushButton::clicked, this,
            [this] { LoadDirectoryFromAddressBox(reader_); });
    connect(ui_->菜单打开TXT小说, &QAction::triggered, this,
            [this] { OpenLocalTextWithDialog(reader_); });
    ui_->标签3->installEventFilter(this);
    connect(ui_->图片显示框, &HtmlBox::progress, this, &MainWindow::ShowBrowserProgress);
    connect(ui_->按钮1, &QPushButton::clicked, this,
            [this] { ui_->编辑框3->setVisible(!ui_->编辑框3->isVisible()); });
    connect(ui_->缩放按钮, &QPushButton::clicked, this, [this] { ToggleDirectoryPanel(reader_); });
    connect(ui_->编辑框1, &QLineEdit::textChanged, this,
            [this](const QString& text) { SetTag(ui_->编辑框1, ToGbk(text)); });

    connect(ui_->菜单关于软件, &QAction::triggered, this, &MainWindow::ShowAboutBox);
    connect(ui_->菜单检查更新, &QAction::triggered, this,
            [this] { CheckForUpdate(this, QString(), UpdateHooksOfTheReader()); });
    connect(时钟1_, &QTimer::timeout, this, &MainWindow::OnStartupTick);
    connect(时钟2_, &QTimer::timeout, keys_, &ReaderKeys::HotkeyTick);
    ui_->透明标签2->installEventFilter(this);
    connect(ui_->菜单访问官方站, &QAction::triggered, this, &MainWindow::VisitHomePage);
    connect(ui_->菜单查看分类, &QAction::triggered, this, &MainWindow::OpenCategories);
    connect(ui_->分类按钮, &QPushButton::clicked, this, &MainWindow::OpenCategories);
    connect(ui_->书架, &QPushButton::clicked, this, &MainWindow::OpenBookshelfWindow);
    connect(ui_->书页按钮, &QPushButton::clicked, this, &MainWindow::ShowCurrentBookInformation);
    connect(ui_->加书签, &QPushButton::clicked, this, &MainWindow::AddBookmark);
    connect(ui_->搜索钮, &QAbstractButton::clicked, this, &MainWindow::SearchFromMainWindow);
    connect(ui_->搜索框, &QLineEdit::returnPressed, this, &MainWindow::SearchFromMainWindow);
    ui_->搜索框->installEventFilter(this);
    connect(ui_->标题栏按钮_设置, &QAbstractButton::clicked, this,
            &MainWindow::OpenReadingSettings);
    connect(ui_->按钮6, &QPushButton::clicked, this, [this] { SetFontPreset(26, true); });
    connect(ui_->按钮7, &QPushButton::clicked, this, [this] { SetFontPreset(18, true); });
    connect(ui_->按钮8, &QPushButton::clicked, this, [this] { SetFontPreset(11, false); });
    connect(ui_->按钮2, &QPushButton::clicked, this, [this] { PageReadingPane(true); });
    connect(ui_->按钮3, &QPushButton::clicked, this, [this] { PageReadingPane(false); });
    connect(ui_->组合框1, &QComboBox::activated, this, &MainWindow::ApplyAppearanceChoice);
    connect(ui_->颜色, &ColourPicker::colourChanged, this, &MainWindow::ApplyChosenColour);
    // Only a choice the user makes restyles the window, not the selection start-up sets.
    connect(ui_->组合框2, &QComboBox::activated, this, &MainWindow::ChangeWindowStyle);
    ui_->图片框1->installEventFilter(this);

    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->编辑框2),
          static_cast<QWidget*>(ui_->外形框1), static_cast<QWidget*>(ui_->图片显示框)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this] { ShowMainMenu(false); });
    }
    ui_->树型框1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->树型框1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = ui_->树型框1->itemAt(pos);
        if (item) {
            ui_->树型框1->setCurrentItem(item);
        }
        ShowMainMenu(item != nullptr);
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (shutDownDone_) {
        event->accept();
        return;
    }
    // The title bar's close button has asked already.
    if (!property(kCloseConfirmedProperty).toBool() &&
        !AppDialogs().confirm(this, QStringLiteral("提示：即将退出软件，是否确认？"),
                              QStringLiteral("退出软件："))) {
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

// Shut-down steps, in their order, after the user confirmed.
void MainWindow::ShutDown() {
    shutDownDone_ = true;
    SaveSettings();
    SaveLocalPosition();
    reader_.reading.directoryLoadStop = true;
    if (bookWindow_) {
        bookWindow_->close();
    }
    // Its refresh may still run: its workers post nothing to a window that is gone.
    delete shelfWindow_.data();
    delete categoryWindow_.data();
    ReleaseBookshelf();
    RegisterDropTarget(false);
    时钟2_->stop();
    keys_->ReleaseAll();
}

void MainWindow::RegisterDropTarget(bool on) {
    QWidget* pane = ui_->编辑框2->viewport();
    ui_->编辑框2->setAcceptDrops(on);
    pane->setAcceptDrops(on);
    if (on) {
        pane->installEventFilter(this);
    } else {
        pane->removeEventFilter(this);
    }
}

// Files dropped on the reading pane open as local text; the pane's own text drops are not
// wanted there.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->编辑框2->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QList<QUrl> urls = drop->mimeData()->urls();
            if (!urls.isEmpty() && urls.first().isLocalFile()) {
                drop->acceptProposedAction();
                OpenLocalText(reader_, urls.first().toLocalFile());
            }
            return true;
        }
    }
    if (watched == ui_->标签3 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenLocalTextWithDialog(reader_);
        return true;
    }
    // Every left press empties the search box, also of a keyword typed before.
    if (watched == ui_->搜索框 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ui_->搜索框->clear();
    }
    if (watched == ui_->透明标签2 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        keys_->SwitchUpDownPaging();
        return true;
    }
    if (watched == ui_->图片框1 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        VisitHomePage();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::ShowBrowserProgress(int percent) {
    ui_->进度条1->setValue(percent);
    ui_->透明标签1->setText(QString::number(percent) + QStringLiteral("%"));
}
