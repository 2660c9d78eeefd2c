#pragma once
#include "reader/reader_commands.h"
#include "reader/reader_ui.h"
#include "rules/filter_editor_window.h"
#include "ui/window_chrome.h"
#include "update/update_ui.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class MainWindow;
}
namespace lanxi {
class ReaderKeys;
class BookInfoWindow;
class BookshelfWindow;
class CategoryWindow;
} // namespace lanxi
class QMenu;
class QTimer;

// The reader window: directory on the left, address row and reading pane in the middle, the
// command panel on the right. Construction runs the start-up steps that need the window;
// a confirmed close runs the shut-down steps. Other windows reach the reader through its
// ReaderCommands.
class MainWindow : public QWidget, public lanxi::ReaderCommands {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The reading code's controls and state (tests look at the state through it).
    lanxi::ReaderContext& reader() { return reader_; }
    int windowStyle() const;
    const QPixmap& backgroundPicture() const { return background_.picture(); }
    lanxi::BookshelfWindow* bookshelfWindow() const;
    lanxi::FilterEditorWindow* readingSettingsWindow() const { return settingsWindow_; }
    QMenu* contextMenu() const { return 右键菜单_; }
    QTimer* startupTimer() const { return 时钟1_; }
    QTimer* hotkeyTimer() const { return 时钟2_; }
    lanxi::ReaderKeys& keys() const { return *keys_; }

    void AppendLog(std::string_view gbkText);
    // Appends text to the activity log as it stands, without a time stamp.
    void AppendLogText(const QString& text);
    // The window caption while `subject` (a book title, "本地图书") is shown.
    static QString ReaderCaption(const QString& subject);

    void ReadAddress(const std::string& address, int site) override;
    void LoadDirectory(const std::string& address, int site) override;
    void ShowBookInformation(const std::string& bookPageAddress, int site) override;
    void BringUp() override;
    void ApplyBackgroundColour(const QColor& colour);
    void ApplyTextColour(const QColor& colour);
    void LoadSettings();
    void SaveSettings();
    void SaveLocalPosition();
    void LayoutMainWindow();
    void ShowMainMenu(bool showOpenItem);
    void ShowBrowserProgress(int percent);
    void ChangeWindowStyle(int index);
    // Opens an http(s) address with the default site's rules, anything else as a local file.
    void OpenGiven(const QString& addressOrFile);
    void PageReadingPane(bool up);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreated();
    void ConnectControls();
    void HandControlsToReader();
    void SetUpReaderKeys();
    void BuildContextMenu();
    void ShutDown();
    void RegisterDropTarget(bool on);
    void SetUpChrome();
    void OnStartupTick();
    lanxi::UpdateHooks UpdateHooksOfTheReader();
    void ReleaseBookshelf();
    void ApplyAppearanceChoice(int index);
    void ApplyChosenColour(const QColor& colour);
    void ChooseBackgroundPicture();
    void SetFontPreset(int size, bool bold);
    void ShowAboutBox();
    void VisitHomePage();
    // Commands whose windows come later; each is the one place its feature connects.
    void OpenReadingSettings();
    void OpenBookshelfWindow();
    void OpenCategories();
    void ShowCurrentBookInformation();
    void AddBookmark();
    void SearchFromMainWindow();

    std::unique_ptr<Ui::MainWindow> ui_;
    lanxi::ReaderContext reader_;
    QMenu* 右键菜单_ = nullptr;
    QTimer* 时钟1_ = nullptr;
    QTimer* 时钟2_ = nullptr; // the reader's keys follow the front once a second
    lanxi::ReaderKeys* keys_ = nullptr;
    lanxi::MainChrome chrome_;
    QPointer<lanxi::BookInfoWindow> bookWindow_;
    QPointer<lanxi::BookshelfWindow> shelfWindow_;
    QPointer<lanxi::CategoryWindow> categoryWindow_;
    QPointer<lanxi::FilterEditorWindow> settingsWindow_;
    lanxi::FilterEditorState filterEditor_; // the program's, kept across openings
    lanxi::WindowBackground background_;
    QString pictureDialogFile_; // the picture dialog's file name, kept between its runs
    bool firstShowDone_ = false;
    bool shelfOpen_ = false; // this window's use of the bookshelf store
    bool shutDownDone_ = false;
};
