#pragma once
// The drawn frame every window of the reader wears instead of the system's: a title bar,
// thin picture strips along the left, right and bottom edges, picture buttons for
// minimise, maximise, close and settings, and a rounded outline. Which window a title-bar
// button acts on, and how, is told by its tag (ChromeTag).
#include <QAbstractButton>
#include <QPixmap>

#include <string_view>
#include <utility>

class QByteArray;
class QColor;
class QLabel;
class QString;

namespace lanxi {

// The tags of the windows that wear the chrome (GBK at run time, as every tag).
inline constexpr std::string_view kMainWindowTag = "启动窗口";
inline constexpr std::string_view kBookshelfWindowTag = "书签窗口";
inline constexpr std::string_view kCategoryWindowTag = "分类窗口";
inline constexpr std::string_view kReadingSettingsTag = "阅读设置";

// Set on a window whose close the user has already confirmed, so its close handling does
// not ask again.
inline constexpr char kCloseConfirmedProperty[] = "lanxi_closeConfirmed";

// A title-bar button drawn from three pictures: normal, hover and pressed (normal also
// when disabled).
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);
    void setPictures(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed);
    QPixmap shownPicture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap normal_, hover_, pressed_;
    bool hovered_ = false;
};

// The chrome pictures, by name: "close", "minimise", "maximise", "restore", "settings" and
// a state "normal", "hover" or "pressed". The settings frames are cut from their strip,
// 19 pixels a frame, the strip's top-left colour made transparent.
QPixmap ChromePicture(std::string_view button, std::string_view state);
void SetChromePictures(PictureButton* button, std::string_view name);

// Outline of a rectangle from (0, 0) to (width + 1, height + 1) of the window's outer size,
// with corners rounded on a d × d ellipse.
void ApplyRoundCorners(QWidget* window, int d);
// The window's outline becomes the picture's pixels that differ from `transparent` (exactly),
// the picture's top-left on the window's, unscaled. False, with the outline as it was, when
// the picture cannot be decoded.
bool ShapeWindowByPicture(QWidget* window, const QByteArray& picture, const QColor& transparent);
bool ShapeWindowByPicture(QWidget* window, const QString& fileName, const QColor& transparent);

// What a title-bar button does, read from its tag: close asks before ending the program for
// "启动窗口" and sends the others' windows the close command (their own close handling hides
// or asks); minimise minimises, except for "阅读设置"; maximise maximises or restores. A tag
// that names no window does nothing.
void ChromeClose(QAbstractButton* button);
void ChromeMinimise(QAbstractButton* button);
void ChromeMaximise(QAbstractButton* button);

// A title bar moves its window: pressed and dragged with the left button, through the
// platform's own move. The main window's does not move while maximised and maximises or
// restores on a double click; a secondary window's always moves and ignores double clicks.
enum class TitleBarKind { MainWindow, SecondaryWindow };
void AttachTitleBar(QLabel* titleBar, TitleBarKind kind);
// The title bar's look: its picture stretched across, the caption in the chrome's colour.
void StyleTitleBar(QLabel* titleBar);

// A window's background picture, stretched over the whole window and scaled once per size
// rather than at every repaint. Painted from the window's paintEvent.
class WindowBackground {
public:
    WindowBackground() = default;
    explicit WindowBackground(QPixmap picture) : picture_(std::move(picture)) {}
    void set(QPixmap picture) {
        picture_ = std::move(picture);
        scaled_ = QPixmap();
    }
    const QPixmap& picture() const { return picture_; }
    void paint(QWidget& window);

private:
    QPixmap picture_;
    QPixmap scaled_;
};

// Gives a secondary window its frame: round corners, its own edge strips and minimise and
// close buttons (made once, then only placed), tagged with `gbkTag`. Called at every size
// change, after the window has placed its own 20-pixel title bar.
void AttachChrome(QWidget* window, std::string_view gbkTag);

// Brings a window up: re-skins its push buttons with WindowStyle, hides `other` when `hide`
// is set, shows, activates, restores it when minimised and raises it.
void ShowAppWindow(QWidget* window, QWidget* other, bool hide);

// The main window's chrome, by the design's names.
struct MainChrome {
    QWidget* window = nullptr;
    QLabel* titleBar = nullptr;              // 标题栏
    PictureButton* close = nullptr;          // 标题栏按钮_关闭
    PictureButton* maximise = nullptr;       // 标题栏按钮_最大化
    PictureButton* minimise = nullptr;       // 标题栏按钮_最小化
    PictureButton* settings = nullptr;       // 标题栏按钮_设置
    QLabel* leftEdge = nullptr;              // 窗口_左边
    QLabel* rightEdge = nullptr;             // 窗口_右边
    QLabel* bottomEdge = nullptr;            // 窗口_下面
    QWidget* searchBox = nullptr;            // 搜索框
    QAbstractButton* searchButton = nullptr; // 搜索钮
};
// Pictures, tags ("启动窗口" on close and minimise), handlers and the title bar's moves.
// The settings button's click is left to the window.
void SetUpMainChrome(const MainChrome& chrome);
// Places the chrome for the window's current outer size.
void LayoutMainChrome(const MainChrome& chrome);
// The maximise button shows the restore glyph while the window is maximised.
void UpdateMaximizeGlyph(const MainChrome& chrome);

} // namespace lanxi
