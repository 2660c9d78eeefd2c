/*
 * Builds the reader's drawn window frame from Qt widgets. Picture buttons get their three faces
 * from ChromePicture, which caches them by name and cuts the settings faces from one strip.
 * SetUpMainChrome wires the main window's designed widgets once and LayoutMainChrome places them
 * at each size, while AttachChrome finds or creates a secondary window's edge strips and two
 * buttons and places them. Clicks go to ChromeClose, ChromeMinimise and ChromeMaximise, which act
 * by the button's GBK tag. Title bars move their window through a TitleBarMover filter, and masks
 * give windows their outline.
 */
#include "ui/window_chrome.h"

#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "text/gbk_convert.h"
#include "ui/button_skin.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include <string>

namespace lanxi {
namespace {

// Pixel sizes: settings frames are 19 wide, and title bars are 30 high on the main window and 20
// on secondary ones. Side edges are 4 wide, and the bottom strip is 20 high with 10 of it inside
// the window.
constexpr int kSettingsFrameWidth = 19;
constexpr int kMainTitleHeight = 30;
constexpr int kSecondaryTitleHeight = 20;
constexpr int kEdgeWidth = 4;
constexpr int kBottomEdgeHeight = 20;
constexpr int kBottomEdgeInside = 10;
constexpr int kCloseRightMargin = 28;
constexpr int kSearchGap = 120;
constexpr int kSearchTop = 4;
const QColor kTitleTextColour(238, 242, 246);

QString artPath(const QString& name) {
    return QStringLiteral(":/art/%1.png").arg(name);
}

// Cuts frame 0 (normal), 1 (hover) or 2 (pressed) from the settings strip; frame 2 is the 19
// pixels starting at x = 38. Pixels equal to the strip's top-left pixel become fully transparent,
// and a missing strip gives a null pixmap.
QPixmap settingsFrame(int frame) {
    QImage strip(artPath(QStringLiteral("settings_strip")));
    if (strip.isNull()) {
        return {};
    }
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = strip.pixel(0, 0);
    QImage cut = strip.copy(frame * kSettingsFrameWidth, 0, kSettingsFrameWidth, strip.height());
    for (int y = 0; y < cut.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
        for (int x = 0; x < cut.width(); ++x) {
            if (line[x] == key) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(cut);
}

// The strip is found by object name among direct children, so each size change reuses it; its
// picture is set again every time.
QLabel* edgeStrip(QWidget* window, const char* name, const QString& picture) {
    auto* strip = window->findChild<QLabel*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    if (!strip) {
        strip = new QLabel(window);
        strip->setObjectName(QString::fromUtf8(name));
    }
    strip->setPixmap(QPixmap(artPath(picture)));
    strip->setScaledContents(true);
    // Decoration only: the program offers no resizing by dragging an edge.
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return strip;
}

// An existing button is returned as it is, so pictures and the click connection are made only once
// however often AttachChrome runs.
PictureButton* chromeButton(QWidget* window, const char* name, std::string_view picture,
                            void (*handler)(QAbstractButton*)) {
    auto* button =
        window->findChild<PictureButton*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    if (button) {
        return button;
    }
    button = new PictureButton(window);
    button->setObjectName(QString::fromUtf8(name));
    SetChromePictures(button, picture);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, handler] { handler(button); });
    return button;
}

// Tags are stored in GBK, so the UTF-8 literal is converted before comparing.
bool hasTag(const QAbstractButton* button, std::string_view tag) {
    return Tag(button) == Utf8ToGbk(tag);
}

// Title-bar mouse handling. The move starts when the pressed mouse moves, not at the press
// itself: once the platform's move has the mouse, a double click would not reach us.
class TitleBarMover final : public QObject {
public:
    // Parented to the bar, so it is deleted with it.
    TitleBarMover(QLabel* bar, TitleBarKind kind) : QObject(bar), kind_(kind) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = static_cast<QWidget*>(watched);
        QWidget* window = bar->window();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only a left press arms a move, and on the main window only when it is not maximised.
            // An armed press is consumed so the label does not see it.
            armed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                     (kind_ == TitleBarKind::SecondaryWindow || !window->isMaximized());
            pressedAt_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return armed_;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // This is the manual path: pressed at (100, 10) with the window at (50, 50), a mouse
            // at (130, 25) puts the window at (80, 65).
            if (dragging_) {
                // No move of the platform's: the window follows the mouse by hand.
                window->move(windowAt_ + (at - pressedAt_));
                return true;
            }
            // A move starts once the mouse has gone at least the platform's drag distance, as
            // Manhattan length. Smaller jitter leaves the press and release to act as a click or
            // double click.
            if (armed_ &&
                (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                armed_ = false;
                QWindow* handle = window->windowHandle();
                // startSystemMove hands the move to the platform. Where it fails, or there is no
                // window handle, the filter moves the window itself on every later mouse move
                // until release.
                if (!handle || !handle->startSystemMove()) {
                    dragging_ = true;
                    windowAt_ = window->pos();
                    window->move(windowAt_ + (at - pressedAt_));
                }
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            armed_ = false;
            dragging_ = false;
            break;
        // Both flags are cleared so a double click leaves no move pending; only the main window's
        // left double click is consumed.
        case QEvent::MouseButtonDblClick:
            armed_ = false;
            dragging_ = false;
            if (kind_ == TitleBarKind::MainWindow &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                window->isMaximized() ? window->showNormal() : window->showMaximized();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    TitleBarKind kind_;
    bool armed_ = false;
    bool dragging_ = false;
    QPoint pressedAt_;
    QPoint windowAt_;
};

} // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    // The button never takes keyboard focus, so clicking it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void PictureButton::setPictures(const QPixmap& normal, const QPixmap& hover,
                                const QPixmap& pressed) {
    normal_ = normal;
    hover_ = hover;
    pressed_ = pressed;
    if (!normal_.isNull()) {
        resize(normal_.size());
    }
    update();
}

QPixmap PictureButton::shownPicture() const {
    // Disabled takes precedence over pressed, and pressed over hovered.
    if (!isEnabled()) {
        return normal_;
    }
    if (isDown()) {
        return pressed_;
    }
    return hovered_ ? hover_ : normal_;
}

QSize PictureButton::sizeHint() const {
    return normal_.isNull() ? QSize(19, 17) : normal_.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), shownPicture());
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QPixmap ChromePicture(std::string_view button, std::string_view state) {
    // Pictures are cached under "button_state", for example "close_hover". Pictures that fail to
    // load are cached too, as null pixmaps, so each name is read from the resources at most once.
    static QHash<QString, QPixmap> pictures;
    const QString name = QString::fromUtf8(button.data(), static_cast<qsizetype>(button.size())) +
                         u'_' +
                         QString::fromUtf8(state.data(), static_cast<qsizetype>(state.size()));
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        QPixmap picture;
        if (button == "settings") {
            // Any state other than "hover" and "pressed" takes frame 0.
            picture = settingsFrame(state == "hover" ? 1 : state == "pressed" ? 2 : 0);
        } else {
            picture = QPixmap(artPath(name));
        }
        it = pictures.insert(name, picture);
    }
    return *it;
}

void SetChromePictures(PictureButton* button, std::string_view name) {
    button->setPictures(ChromePicture(name, "normal"), ChromePicture(name, "hover"),
                        ChromePicture(name, "pressed"));
}

void ApplyRoundCorners(QWidget* window, int d) {
    // The rectangle is one pixel larger than the window each way, with corner radii of d / 2, so d
    // = 10 rounds on 5-pixel radii.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, window->width() + 1, window->height() + 1), d / 2.0,
                           d / 2.0);
    window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    window->update();
}

bool ShapeWindowByPicture(QWidget* window, const QByteArray& picture, const QColor& transparent) {
    QImage image;
    if (!image.loadFromData(picture)) {
        return false;
    }
    // Compared as opaque RGB: an exact match of red, green and blue, no tolerance.
    image = image.convertToFormat(QImage::Format_RGB32);
    // The mask's set bits are what stays: every pixel but the transparent colour.
    const QImage mask = image.createMaskFromColor(transparent.rgb(), Qt::MaskInColor);
    // The mask sits at the window's origin unscaled, so where the picture is smaller than the
    // window the rest lies outside the outline.
    window->setMask(QRegion(QBitmap::fromImage(mask)));
    return true;
}

bool ShapeWindowByPicture(QWidget* window, const QString& fileName, const QColor& transparent) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return ShapeWindowByPicture(window, file.readAll(), transparent);
}

void ChromeClose(QAbstractButton* button) {
    QWidget* window = button->window();
    if (hasTag(button, kMainWindowTag)) {
        if (AppDialogs().confirm(window, QStringLiteral("提示：即将退出软件，是否确认？"),
                                 QStringLiteral("退出软件："))) {
            // The property is set before close(), so the window's close handling, which runs
            // inside close(), sees it.
            window->setProperty(kCloseConfirmedProperty, true);
            window->close();
        }
    } else if (hasTag(button, kBookshelfWindowTag) || hasTag(button, kCategoryWindowTag) ||
               hasTag(button, kReadingSettingsTag)) {
        // Their own close handling hides them (and brings the reader up) or asks first.
        window->close();
    }
}

void ChromeMinimise(QAbstractButton* button) {
    if (hasTag(button, kMainWindowTag) || hasTag(button, kBookshelfWindowTag) ||
        hasTag(button, kCategoryWindowTag)) {
        button->window()->showMinimized();
    }
}

void ChromeMaximise(QAbstractButton* button) {
    QWidget* window = button->window();
    window->isMaximized() ? window->showNormal() : window->showMaximized();
}

void AttachTitleBar(QLabel* titleBar, TitleBarKind kind) {
    titleBar->installEventFilter(new TitleBarMover(titleBar, kind));
}

void StyleTitleBar(QLabel* titleBar) {
    titleBar->setStyleSheet(
        QStringLiteral("QLabel { border-image: url(%1) 0 0 0 0 stretch stretch;"
                       " color: %2; }")
            .arg(artPath(QStringLiteral("title_bar")), kTitleTextColour.name()));
    titleBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void AttachChrome(QWidget* window, std::string_view gbkTag) {
    // Redone at each call, so the mask follows the current size.
    ApplyRoundCorners(window, 10);
    QLabel* left = edgeStrip(window, "窗口_左边", QStringLiteral("edge_left"));
    QLabel* right = edgeStrip(window, "窗口_右边", QStringLiteral("edge_right"));
    QLabel* bottom = edgeStrip(window, "窗口_下面", QStringLiteral("edge_bottom"));
    PictureButton* minimise = chromeButton(window, "标题栏按钮_最小化", "minimise", ChromeMinimise);
    PictureButton* close = chromeButton(window, "标题栏按钮_关闭", "close", ChromeClose);

    const int w = window->width();
    const int h = window->height();
    // Side strips start below the 20-pixel title bar; for a 400 × 300 window the right strip
    // covers x 396..399, y 20..299.
    left->setGeometry(0, kSecondaryTitleHeight, kEdgeWidth, h - kSecondaryTitleHeight);
    right->setGeometry(w - kEdgeWidth, kSecondaryTitleHeight, kEdgeWidth,
                       h - kSecondaryTitleHeight);
    // Half of the 20-pixel bottom strip lies below the window and is clipped: at h = 300 it starts
    // at y 290.
    bottom->setGeometry(0, h - kBottomEdgeInside, w, kBottomEdgeHeight);
    close->move(w - close->width() - kCloseRightMargin, 0);
    minimise->move(close->x() - minimise->width(), 0);

    for (QWidget* piece :
         {static_cast<QWidget*>(left), static_cast<QWidget*>(right), static_cast<QWidget*>(bottom),
          static_cast<QWidget*>(minimise), static_cast<QWidget*>(close)}) {
        piece->show();
        piece->raise();
    }
    // Tags are set at every call, so a later gbkTag replaces the earlier one.
    SetTag(minimise, gbkTag);
    SetTag(close, gbkTag);
}

void WindowBackground::paint(QWidget& window) {
    if (picture_.isNull()) {
        return;
    }
    // The picture is rescaled only when the window's size differs from the cached copy's. set()
    // clears the copy, and its 0 × 0 size then forces a rescale.
    if (scaled_.size() != window.size()) {
        scaled_ = picture_.scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter(&window).drawPixmap(0, 0, scaled_);
}

void ShowAppWindow(QWidget* window, QWidget* other, bool hide) {
    // The skin is dropped and applied again so the push buttons take the current WindowStyle,
    // which SetWindowStyle can change between showings.
    RemoveButtonSkin(window);
    ApplyButtonSkin(window, WindowStyle());
    if (hide && other) {
        other->hide();
    }
    // Restored from minimised into the state it had: a maximised window stays maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void SetUpMainChrome(const MainChrome& c) {
    StyleTitleBar(c.titleBar);
    AttachTitleBar(c.titleBar, TitleBarKind::MainWindow);
    c.leftEdge->setPixmap(QPixmap(artPath(QStringLiteral("edge_left"))));
    c.rightEdge->setPixmap(QPixmap(artPath(QStringLiteral("edge_right"))));
    c.bottomEdge->setPixmap(QPixmap(artPath(QStringLiteral("edge_bottom"))));
    for (QLabel* edge : {c.leftEdge, c.rightEdge, c.bottomEdge}) {
        edge->setScaledContents(true);
        edge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    SetChromePictures(c.close, "close");
    SetChromePictures(c.minimise, "minimise");
    SetChromePictures(c.maximise, "maximise");
    SetChromePictures(c.settings, "settings");
    const std::string tag = Utf8ToGbk(kMainWindowTag);
    for (PictureButton* b : {c.close, c.minimise, c.maximise, c.settings}) {
        SetTag(b, tag);
    }
    SetTag(c.titleBar, tag);
    // Each connection uses the button itself as context, so the connection ends when the button is
    // destroyed.
    QObject::connect(c.close, &QAbstractButton::clicked, c.close,
                     [b = c.close] { ChromeClose(b); });
    QObject::connect(c.minimise, &QAbstractButton::clicked, c.minimise,
                     [b = c.minimise] { ChromeMinimise(b); });
    QObject::connect(c.maximise, &QAbstractButton::clicked, c.maximise,
                     [b = c.maximise] { ChromeMaximise(b); });
    // The title bar lies under everything else of the top row.
    c.titleBar->lower();
    for (QWidget* w : {static_cast<QWidget*>(c.close), static_cast<QWidget*>(c.maximise),
                       static_cast<QWidget*>(c.minimise), static_cast<QWidget*>(c.settings),
                       c.searchBox, static_cast<QWidget*>(c.searchButton)}) {
        w->raise();
    }
}

void LayoutMainChrome(const MainChrome& c) {
    const int w = c.window->width();
    const int h = c.window->height();
    c.titleBar->setGeometry(0, 0, w, kMainTitleHeight);
    // Buttons are placed right to left from close: for w = 800 and 28-pixel-wide buttons, close is
    // at x 744, maximise at 716, minimise at 688 and settings at 660.
    c.close->move(w - kCloseRightMargin - c.close->width(), 0);
    c.maximise->move(c.close->x() - c.maximise->width(), 0);
    c.minimise->move(c.maximise->x() - c.minimise->width(), 0);
    c.settings->move(c.minimise->x() - c.settings->width(), 0);
    // Side edges start at y 29, overlapping the title bar's last row, and run to the window's
    // bottom.
    c.leftEdge->setGeometry(0, kMainTitleHeight - 1, kEdgeWidth, h - (kMainTitleHeight - 1));
    c.rightEdge->setGeometry(w - kEdgeWidth, kMainTitleHeight - 1, kEdgeWidth,
                             h - (kMainTitleHeight - 1));
    c.bottomEdge->setGeometry(0, h - kBottomEdgeInside, w, kBottomEdgeHeight);
    // The search button keeps 120 pixels clear to the left of settings, and the search box sits 1
    // pixel left of it; both are 4 pixels down.
    c.searchButton->move(c.settings->x() - c.searchButton->width() - kSearchGap, kSearchTop);
    c.searchBox->move(c.searchButton->x() - c.searchBox->width() - 1, kSearchTop);
}

void UpdateMaximizeGlyph(const MainChrome& c) {
    // The glyph changes only when this runs; the pictures come from ChromePicture's cache, so each
    // is loaded once.
    SetChromePictures(c.maximise, c.window->isMaximized() ? "restore" : "maximise");
}

} // namespace lanxi
