#include "platform/control_text_ui.h"
#include "support/scripted_dialogs.h"
#include "text/gbk_convert.h"
#include "ui/button_skin.h"
#include "ui/window_chrome.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Stands in for the secondary windows to come: its own 20-pixel title bar, the chrome at
// every size change, and the bookshelf's close handling (the reader comes up, this window
// hides, closing is refused).
class StandInWindow : public QWidget {
public:
    // The title bar is registered as a secondary-window title bar before any size is set. The
    // `resize` at the end gives the window its first size, and with it the first `resizeEvent`
    // that lays out the chrome.
    StandInWindow(QWidget* reader, std::string_view tag) : reader_(reader), tag_(tag) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        titleBar = new QLabel(QStringLiteral("  书签管理  -  岚溪小说阅读器"), this);
        titleBar->setObjectName(QStringLiteral("标题栏"));
        AttachTitleBar(titleBar, TitleBarKind::SecondaryWindow);
        content = new QPushButton(QStringLiteral("刷新"), this);
        content->setGeometry(20, 40, 64, 24);
        resize(400, 300);
    }
    QLabel* titleBar;
    QPushButton* content;
    int closeRequests = 0;

protected:
    // The base handler runs first. The title bar is then stretched to the new width before
    // `AttachChrome`, so the chrome is laid out against the current size. Because this runs on
    // every resize, `AttachChrome` must move the pieces it already made rather than add new ones;
    // the size test counts children to check that.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        titleBar->setGeometry(0, 0, width(), 20);
        AttachChrome(this, tag_);
    }
    // The close is ignored, so Qt neither hides nor destroys the window itself. `ShowAppWindow`
    // with `true` then shows the reader and hides this window, as the close test checks on both
    // widgets.
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->ignore();
        ShowAppWindow(reader_, this, true);
    }

private:
    QWidget* reader_;
    std::string tag_;
};

// This looks only at direct children by UTF-8 object name. It gives null when no child has that
// name or the child is not a `T`, so callers that dereference at once rely on the piece existing.
template <typename T> T* piece(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

class SecondaryChrome : public ::testing::Test {
protected:
    void SetUp() override {
        reader.resize(300, 200);
        reader.show();
        window = std::make_unique<StandInWindow>(&reader, "书签窗口"_gbk);
        window->show();
    }
    // The close test requires `shown` to stay empty, so closing through the button must raise no
    // dialog.
    test::ScriptedDialogs dialogs;
    QWidget reader;
    std::unique_ptr<StandInWindow> window;
};

TEST_F(SecondaryChrome, PiecesStandWhereTheSizeSaysAfterEveryChange) {
    struct Case {
        int w, h;
    } cases[] = {{400, 300}, {520, 360}, {400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        window->resize(c.w, c.h);
        auto* close = piece<PictureButton>(*window, "标题栏按钮_关闭");
        auto* minimise = piece<PictureButton>(*window, "标题栏按钮_最小化");
        ASSERT_TRUE(close && minimise);
        // Taking 520 x 360 as an example, the left strip is (0,20,4,340) and the right strip is
        // (516,20,4,340). The bottom strip is (0,350,520,20), reaching 10 pixels past the bottom
        // edge. Close sits at x = 520 - 47 = 473, and minimise sits 19 pixels to its left, at 454.
        EXPECT_EQ(piece<QLabel>(*window, "窗口_左边")->geometry(), QRect(0, 20, 4, c.h - 20));
        EXPECT_EQ(piece<QLabel>(*window, "窗口_右边")->geometry(), QRect(c.w - 4, 20, 4, c.h - 20));
        EXPECT_EQ(piece<QLabel>(*window, "窗口_下面")->geometry(), QRect(0, c.h - 10, c.w, 20));
        EXPECT_EQ(close->geometry(), QRect(c.w - 19 - 28, 0, 19, 17));
        EXPECT_EQ(minimise->geometry(), QRect(c.w - 19 - 28 - 19, 0, 19, 17));
        EXPECT_EQ(Tag(close), "书签窗口"_gbk);
        EXPECT_EQ(Tag(minimise), "书签窗口"_gbk);
        // One set of pieces, made once and then only moved.
        EXPECT_EQ(window->findChildren<PictureButton*>().size(), 2);
        EXPECT_EQ(window->findChildren<QLabel*>().size(), 4); // the title bar and three strips
        // The rounded outline leaves the corner out and keeps the middle.
        EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
        EXPECT_TRUE(window->mask().contains(QPoint(c.w / 2, c.h / 2)));
    }
}

// The text is changed before closing so that the window shown later can be recognised as the same
// object, not a rebuilt one.
TEST_F(SecondaryChrome, CloseHidesItAndBringsTheReaderUpAndShowAppWindowBringsItBack) {
    window->content->setText(QStringLiteral("刷新 3"));
    piece<PictureButton>(*window, "标题栏按钮_关闭")->click();
    EXPECT_EQ(window->closeRequests, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(reader.isVisible());
    EXPECT_TRUE(dialogs.shown.empty());

    // The style is set before the window is shown again. The checks on `HasButtonSkin` and
    // `SkinStyle` then show that showing applies the current style.
    SetWindowStyle(2);
    reader.showMinimized();
    ShowAppWindow(window.get(), &reader, false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(reader.isVisible()); // opened from the reader, which stays
    EXPECT_EQ(window->content->text(), QStringLiteral("刷新 3")); // the same window
    EXPECT_TRUE(HasButtonSkin(window.get()));
    EXPECT_EQ(SkinStyle(), 2);

    // The window is maximised, then minimised, so that restoring has to return it to maximised
    // rather than normal. The `true` argument here hides the reader, unlike the `false` call
    // above.
    window->showMaximized();
    window->showMinimized();
    ShowAppWindow(window.get(), &reader, true);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isMaximized()); // restored into the state it had
    EXPECT_FALSE(reader.isVisible());
    // Setting style 3 at the end keeps the style 2 chosen above from being left for the tests that
    // follow.
    SetWindowStyle(3);
}

TEST_F(SecondaryChrome, TheTagDecidesWhatTheButtonsDo) {
    struct Case {
        const char* tag;
        bool minimises;
        int closeRequests;
    } cases[] = {
        {"书签窗口", true, 1},
        {"分类窗口", true, 1},
        {"阅读设置", false, 1}, // its minimise does nothing; close asks the window
        {"别的窗口", false, 0}, // a tag that names no window does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // `Utf8ToGbk` does the same conversion the fixture gets from the `_gbk` literal, so the
        // tags are compared in GBK.
        StandInWindow w(&reader, Utf8ToGbk(c.tag));
        w.show();
        piece<PictureButton>(w, "标题栏按钮_最小化")->click();
        EXPECT_EQ(w.isMinimized(), c.minimises);
        // Returning to normal before the close click means each case tests close from the same
        // state, whether or not minimise worked.
        w.showNormal();
        piece<PictureButton>(w, "标题栏按钮_关闭")->click();
        EXPECT_EQ(w.closeRequests, c.closeRequests);
    }
}

TEST(ChromePictures, ButtonsShowTheirThreeStatesAndTheSettingsFramesAreCutFromTheStrip) {
    for (const char* name : {"close", "minimise", "maximise", "restore"}) {
        SCOPED_TRACE(name);
        for (const char* state : {"normal", "hover", "pressed"}) {
            EXPECT_EQ(ChromePicture(name, state).size(), QSize(19, 17)) << state;
        }
    }
    // The strip is 18 pixels high, with the three 19-wide frames side by side. Frame i starts at x
    // = i * 19, so frame 2 covers columns 38 to 56.
    const QImage strip(QStringLiteral(":/art/settings_strip.png"));
    ASSERT_EQ(strip.height(), 18);
    const QImage frames[] = {ChromePicture("settings", "normal").toImage(),
                             ChromePicture("settings", "hover").toImage(),
                             ChromePicture("settings", "pressed").toImage()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(frames[i].size(), QSize(19, 18));
        // The strip's top-left colour is see-through; every other pixel is the strip's.
        EXPECT_EQ(qAlpha(frames[i].pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 19; ++x) {
                const QRgb source = strip.pixel(i * 19 + x, y);
                // Only the colour channels are compared (the mask 0xFFFFFF), because the frame's
                // alpha may differ from the strip's.
                if (source == strip.pixel(0, 0)) {
                    EXPECT_EQ(qAlpha(frames[i].pixel(x, y)), 0);
                } else {
                    EXPECT_EQ(frames[i].pixel(x, y) & 0xFFFFFF, source & 0xFFFFFF);
                    ++opaque;
                }
            }
        }
        // This guards against a frame that is wholly transparent, which would pass every per-pixel
        // check above.
        EXPECT_GT(opaque, 0);
    }

    PictureButton button;
    SetChromePictures(&button, "close");
    EXPECT_EQ(button.shownPicture().toImage(), ChromePicture("close", "normal").toImage());
    // Sending the enter event directly makes the button hover without a real pointer. `setDown`
    // then moves it on to the pressed picture.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.shownPicture().toImage(), ChromePicture("close", "hover").toImage());
    button.setDown(true);
    EXPECT_EQ(button.shownPicture().toImage(), ChromePicture("close", "pressed").toImage());
}

// This encodes an image as PNG bytes in memory, so `ShapeWindowByPicture` can be fed a picture
// without any file. The result of `save` is not checked.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(WindowShape, ThePictureCutsOutExactlyItsTransparentColour) {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 200));
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    picture.setPixel(2, 1, qRgb(254, 255, 255)); // near white is not white
    picture.setPixel(3, 2, qRgb(0, 128, 0));
    QWidget window;
    window.resize(50, 50);

    // The match is exact: (254,255,255) stays in the shape. The mask covers only the picture's 6 x
    // 4 area, not the 50 x 50 window.
    ASSERT_TRUE(ShapeWindowByPicture(&window, png(picture), Qt::white));
    QRegion shape = window.mask();
    EXPECT_FALSE(shape.contains(QPoint(1, 1)));
    EXPECT_TRUE(shape.contains(QPoint(2, 1)));
    EXPECT_TRUE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(10, 10))); // beyond the picture
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 6, 4));

    // The second call uses a different colour, and the mask follows it: the white pixel is back in
    // and the green one is out. So each call replaces the previous mask instead of adding to it.
    ASSERT_TRUE(ShapeWindowByPicture(&window, png(picture), QColor(0, 128, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(window.mask().contains(QPoint(3, 2)));

    // Both failing calls must return false and leave the mask as it was before the call, including
    // the one given an empty `QString`.
    const QRegion before = window.mask();
    EXPECT_FALSE(ShapeWindowByPicture(&window, QByteArray("not a picture"), Qt::white));
    EXPECT_FALSE(ShapeWindowByPicture(&window, QString(), Qt::white));
    EXPECT_EQ(window.mask(), before);
}

TEST(WindowShape, RoundCornersFollowTheOuterSize) {
    QWidget window;
    window.resize(100, 80);
    // The window is 100 x 80 with radius argument 10. Three corner pixels fall outside the shape,
    // while (5,0) on the top edge and the middles of each edge stay inside.
    ApplyRoundCorners(&window, 10);
    const QRegion shape = window.mask();
    // The outline reaches one pixel beyond the right and bottom edges, so those corners are
    // rounded a little less.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(99, 0)));
    EXPECT_FALSE(shape.contains(QPoint(0, 79)));
    EXPECT_TRUE(shape.contains(QPoint(5, 0)));
    EXPECT_TRUE(shape.contains(QPoint(50, 40)));
    EXPECT_TRUE(shape.contains(QPoint(99, 40)));
    EXPECT_TRUE(shape.contains(QPoint(50, 79)));
}

} // namespace
