/*
 * Tests for the button skin and the list skin. For buttons, they check that each style's face
 * pictures have the expected sizes and that nine-part drawing keeps the corners and stretches the
 * edges. They also check that a skin applied to a window changes only its plain push buttons, that
 * the face follows hover, press, disable and focus, and that an invalid style warns once per style
 * change through the scripted dialogs. For lists, they check that a skin attaches to one item view
 * and paints its frame and any column header in fixed colours.
 */
#include "support/scripted_dialogs.h"
#include "ui/button_skin.h"
#include "ui/colour_picker.h"
#include "ui/list_skin.h"
#include "ui/window_chrome.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lanxi;

namespace {

// Both the grabbed and the expected images go through this, so pixel() returns values in one
// format and compares directly.
QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Styles 1 to 3 have four faces of one size each; only style 1 also has a focused face, and styles
// 0 and 4, outside that range, give null pictures.
TEST(ButtonSkin, EveryStyleHasItsFacesAtTheirSizes) {
    struct Case {
        int style;
        QSize size;
        bool focused;
    } cases[] = {{1, {45, 20}, true}, {2, {20, 21}, false}, {3, {25, 26}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        for (ButtonFace f :
             {ButtonFace::Normal, ButtonFace::Hover, ButtonFace::Pressed, ButtonFace::Disabled}) {
            EXPECT_EQ(ButtonFacePicture(c.style, f).size(), c.size);
        }
        EXPECT_EQ(ButtonFacePicture(c.style, ButtonFace::Focused).isNull(), !c.focused);
    }
    EXPECT_TRUE(ButtonFacePicture(0, ButtonFace::Normal).isNull());
    EXPECT_TRUE(ButtonFacePicture(4, ButtonFace::Normal).isNull());
}

// The 45 × 20 face is drawn into 64 × 24, so each corner must map by offset: drawn column 63 - x
// matches source column 44 - x, and drawn row 23 - y matches source row 19 - y.
TEST(ButtonSkin, ALargerButtonKeepsItsCornersAndStretchesOnlyTheMiddle) {
    const QImage source = argb(ButtonFacePicture(1, ButtonFace::Normal).toImage());
    ASSERT_EQ(source.size(), QSize(45, 20));
    QImage drawn(64, 24, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        DrawNinePartPicture(painter, drawn.rect(), QPixmap::fromImage(source));
    }
    // The four 4 × 4 corners, pixel for pixel.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(drawn.pixel(x, y), source.pixel(x, y));
            EXPECT_EQ(drawn.pixel(63 - x, y), source.pixel(44 - x, y));
            EXPECT_EQ(drawn.pixel(x, 23 - y), source.pixel(x, 19 - y));
            EXPECT_EQ(drawn.pixel(63 - x, 23 - y), source.pixel(44 - x, 19 - y));
        }
    }
    // The top and bottom edges stretch along their length only: each of their rows keeps
    // the colour of the picture's middle.
    for (int x = 4; x < 60; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        for (int y : {0, 1, 2, 3}) {
            EXPECT_EQ(drawn.pixel(x, y), source.pixel(22, y));
            EXPECT_EQ(drawn.pixel(x, 23 - y), source.pixel(22, 19 - y));
        }
    }
}

// The two plain buttons are the ones a skin should change, while the ColourPicker and the
// PictureButton share the panel to show what it leaves alone.
class SkinnedPanel : public ::testing::Test {
protected:
    // The window is shown and made active so that the later setFocus calls give real keyboard
    // focus, which the focused-face checks depend on.
    SkinnedPanel() {
        panel.resize(200, 120);
        first = new QPushButton(QStringLiteral("读 取"), &panel);
        first->setGeometry(10, 10, 64, 24);
        second = new QPushButton(QStringLiteral("下一章"), &panel);
        second->setGeometry(10, 40, 64, 24);
        picker = new ColourPicker(&panel);
        picture = new PictureButton(&panel);
        panel.show();
        QApplication::setActiveWindow(&panel);
    }
    // The skin style is shared by all windows, so each test ends by setting it back to 1; the
    // panel still exists here because members are destroyed only after this body runs.
    ~SkinnedPanel() override { ApplyButtonSkin(&panel, 1); }

    // A synthetic enter event makes the button count as hovered without moving the real cursor.
    void enter(QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w, &e);
    }
    void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    // Pixels of the face's opaque border, away from the caption: what the button shows there.
    static std::vector<QRgb> border(const QImage& image) {
        return {image.pixel(2, image.height() / 2), image.pixel(image.width() / 2, 1),
                image.pixel(image.width() - 3, image.height() / 2)};
    }
    std::vector<QRgb> shown(QPushButton* b) { return border(argb(b->grab().toImage())); }
    // Builds the expected pixels by painting face f for the given style straight into a blank
    // image, then restores the previous style so the test's own state is unchanged.
    std::vector<QRgb> face(int style, ButtonFace f, QPushButton* b) {
        QImage image(b->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            const int kept = SkinStyle();
            ApplyButtonSkin(&other, style); // the style is one value for every window
            PaintButtonFace(painter, b, f);
            ApplyButtonSkin(&other, kept);
        }
        return border(image);
    }

    test::ScriptedDialogs dialogs;
    QWidget panel;
    QWidget other;
    QPushButton* first;
    QPushButton* second;
    ColourPicker* picker;
    PictureButton* picture;
};

// The picker is grabbed while skinned and again after removal; equal images mean the skin never
// drew on it.
TEST_F(SkinnedPanel, OnlyPlainPushButtonsAreSkinnedAndRemovingGivesThemBack) {
    ApplyButtonSkin(&panel, 2);
    EXPECT_TRUE(HasButtonSkin(&panel));
    EXPECT_EQ(SkinStyle(), 2);
    const auto skinned = shown(first);
    EXPECT_EQ(skinned, face(2, CurrentButtonFace(first), first));
    const QImage pickerSkinned = argb(picker->grab().toImage());
    RemoveButtonSkin(&panel);
    EXPECT_FALSE(HasButtonSkin(&panel));
    EXPECT_NE(shown(first), skinned);
    EXPECT_EQ(argb(picker->grab().toImage()), pickerSkinned); // never skinned
    RemoveButtonSkin(&panel);                                 // nothing to remove: no harm
}

// Focus goes to the picker first, so neither plain button holds focus and the first one starts at
// the normal face.
TEST_F(SkinnedPanel, TheFaceFollowsTheButtonsState) {
    ApplyButtonSkin(&panel, 1);
    picker->setFocus();
    EXPECT_EQ(CurrentButtonFace(first), ButtonFace::Normal);
    enter(first);
    EXPECT_EQ(CurrentButtonFace(first), ButtonFace::Hover);
    first->setDown(true);
    EXPECT_EQ(CurrentButtonFace(first), ButtonFace::Pressed);
    first->setDown(false);
    leave(first);
    EXPECT_EQ(CurrentButtonFace(first), ButtonFace::Normal);
    first->setEnabled(false);
    EXPECT_EQ(CurrentButtonFace(first), ButtonFace::Disabled);
    first->setEnabled(true);

    // Style 1 has a focused face, and the button that drew it is remembered.
    second->setFocus();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(CurrentButtonFace(second), ButtonFace::Focused);
    // Grabbing paints the button, and painting the focused face is what records it as the last
    // focused button.
    second->grab();
    EXPECT_EQ(LastFocusedButton(), second);
    EXPECT_EQ(shown(second), face(1, ButtonFace::Focused, second));

    // Styles 2 and 3 have none: a focused button keeps the face it had (here pressed, after
    // a click from the keyboard) until the mouse leaves, which draws the normal face.
    ApplyButtonSkin(&panel, 2);
    // The press is painted before being released, so the focused button has drawn its pressed
    // face; with no focused face in style 2, it keeps reporting Pressed after setDown(false).
    second->setDown(true);
    second->grab();
    second->setDown(false);
    EXPECT_EQ(CurrentButtonFace(second), ButtonFace::Pressed);
    enter(second);
    EXPECT_EQ(CurrentButtonFace(second), ButtonFace::Hover);
    leave(second);
    EXPECT_EQ(CurrentButtonFace(second), ButtonFace::Normal);
    EXPECT_EQ(shown(first), face(2, ButtonFace::Normal, first));
}

// Six paints under style 7 must produce exactly one warning; events are processed before counting
// so that a message delivered through the event loop is included.
TEST_F(SkinnedPanel, AnInvalidStyleDrawsNoFaceAndSaysSoOncePerChange) {
    ApplyButtonSkin(&panel, 7);
    for (int i = 0; i < 3; ++i) {
        first->grab();
        second->grab();
    }
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("无效的样式常量值."));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);

    ApplyButtonSkin(&panel, 7); // brought up again with the same style: no new message
    first->grab();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // Style 0 is also invalid, but it differs from 7, so it counts as a change and raises a second
    // warning.
    ApplyButtonSkin(&panel, 0);
    first->grab();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Columns of 100 and 80 pixels put header separators at x = 99 and x = 179, with the light line
// just right of the first one at x = 100.
TEST(ListSkin, AttachesOnceToAListAndDrawsTheFrameAndTheHeader) {
    QWidget window;
    window.resize(320, 200);
    auto* list = new QTreeWidget(&window);
    list->setGeometry(0, 0, 320, 200);
    list->setHeaderLabels({QStringLiteral("书名"), QStringLiteral("作者"), QStringLiteral("状态")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 80);
    window.show();

    ListSkin skin;
    QLabel label;
    // A widget that is not an item view is rejected and leaves the skin unattached.
    EXPECT_FALSE(skin.attach(&label)); // not a list view
    EXPECT_FALSE(skin.isAttached());
    ASSERT_TRUE(skin.attach(list));
    EXPECT_FALSE(skin.attach(list)); // one list per skin
    EXPECT_EQ(skin.attachedList(), list);
    EXPECT_EQ(list->property(kListSkinTypeProperty).toInt(), kListSkinType);
    EXPECT_EQ(list->property(kListSkinSchemeProperty).toInt(), 0);

    // The outermost pixel ring of the list is the blue frame, and the ring just inside it is the
    // light colour, checked at both top and bottom.
    const QImage frame = list->grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(0, 0)), QColor(26, 138, 214));
    EXPECT_EQ(QColor(frame.pixel(319, 100)), QColor(26, 138, 214));
    EXPECT_EQ(QColor(frame.pixel(1, 1)), QColor(251, 250, 255));
    EXPECT_EQ(QColor(frame.pixel(1, 198)), QColor(251, 250, 255));

    QWidget* header = list->header()->viewport();
    const QImage drawn = header->grab().toImage();
    const int h = drawn.height();
    // Needing more than four rows ensures the top, bottom and h / 2 - 2 sample rows are distinct
    // rows inside the header.
    ASSERT_GT(h, 4);
    EXPECT_EQ(QColor(drawn.pixel(50, 0)), QColor(212, 242, 250));    // top of the gradient
    EXPECT_EQ(QColor(drawn.pixel(50, h - 1)), QColor(26, 138, 214)); // the bottom line
    // The first column's right edge: a separator line, then a light one.
    EXPECT_EQ(QColor(drawn.pixel(99, h / 2 - 2)), QColor(26, 138, 214));
    EXPECT_EQ(QColor(drawn.pixel(100, h / 2 - 2)), QColor(212, 242, 250));
    EXPECT_EQ(QColor(drawn.pixel(179, h / 2 - 2)), QColor(26, 138, 214));
}

// A list widget has no header, and a tree with its header hidden shows none; both must still get
// the frame.
TEST(ListSkin, AListWithoutAColumnHeaderGetsTheFrameOnly) {
    QWidget window;
    window.resize(200, 100);
    auto* plain = new QListWidget(&window);
    plain->setGeometry(0, 0, 200, 100);
    auto* headless = new QTreeWidget(&window);
    headless->setHeaderHidden(true);
    window.show();
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(plain), static_cast<QAbstractItemView*>(headless)}) {
        SCOPED_TRACE(list->metaObject()->className());
        // A fresh skin is made for each list because a skin attaches to only one list.
        ListSkin skin;
        ASSERT_TRUE(skin.attach(list));
        const QImage frame = list->grab().toImage();
        EXPECT_EQ(QColor(frame.pixel(0, 0)), QColor(26, 138, 214));
        EXPECT_EQ(QColor(frame.pixel(1, 1)), QColor(251, 250, 255));
    }
}

} // namespace
