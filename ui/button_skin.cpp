/*
 * Replaces the painting of plain push buttons in a container with pictures from the resources,
 * chosen by one skin style shared by the whole program and by each button's current face.
 * ApplyButtonSkin gives the container a ButtonSkinner, stored in a dynamic property, that filters
 * each direct child button's events. Enter and Leave set a hover flag, and Paint asks
 * CurrentButtonFace for a face and PaintButtonFace to draw it. Per-button state lives in dynamic
 * properties, and the button last painted focused is held globally. Applying a skin again removes
 * the container's earlier skinner first.
 */
#include "ui/button_skin.h"

#include "platform/dialogs_ui.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <qdrawutil.h>

namespace lanxi {
namespace {

// Width of the picture's unstretched edge bands when a face is drawn in nine parts.
constexpr int kBorder = 4;
const QColor kCaptionColour(0, 64, 128);

// The container's skin object, and a button's state between paints.
constexpr char kSkinProperty[] = "lanxi_buttonSkin";
constexpr char kHoverProperty[] = "lanxi_buttonHover";
constexpr char kLastFaceProperty[] = "lanxi_buttonLastFace";

// Shared by every skinned container; only 1 to 3 are drawable, yet any value is stored.
int g_skinStyle = 1;
int g_windowStyle = 3;
// Becomes null by itself if that button is destroyed.
QPointer<QPushButton> g_lastFocused;
// Reset only when the style changes, so the warning appears once per change.
bool g_invalidStyleReported = false;

bool validStyle(int style) {
    return style >= 1 && style <= 3;
}

const char* faceName(ButtonFace face) {
    switch (face) {
    case ButtonFace::Normal:
        return "normal";
    case ButtonFace::Hover:
        return "hover";
    case ButtonFace::Pressed:
        return "pressed";
    case ButtonFace::Disabled:
        return "disabled";
    case ButtonFace::Focused:
        return "focused";
    }
    // Reached only for a value outside the enum, such as an int read back from a property.
    return "normal";
}

// The message box of an invalid style, once per style change. It is posted: a modal box
// opened inside a paint would paint again beneath itself.
void reportInvalidStyle() {
    if (g_invalidStyleReported) {
        return;
    }
    g_invalidStyleReported = true;
    QTimer::singleShot(0, [] {
        AppDialogs().message(nullptr, QStringLiteral("无效的样式常量值."), QStringLiteral("错误"),
                             MessageIcon::Warning);
    });
}

// An exact meta-object match, so subclasses of QPushButton are left unskinned.
bool isPlainPushButton(const QObject* o) {
    return o->metaObject() == &QPushButton::staticMetaObject;
}

// Draws the faces of one container's push buttons and follows the mouse over them.
class ButtonSkinner final : public QObject {
public:
    // Parented to the container, so it is deleted along with it.
    explicit ButtonSkinner(QWidget* container) : QObject(container) {}

    void attach(QPushButton* b) {
        b->installEventFilter(this);
        b->update();
    }
    // Clearing both properties keeps old hover or face state from steering a later skin.
    void detach(QPushButton* b) {
        b->removeEventFilter(this);
        b->setProperty(kHoverProperty, QVariant());
        b->setProperty(kLastFaceProperty, QVariant());
        b->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* b = qobject_cast<QPushButton*>(watched);
        if (!b) {
            return false;
        }
        // Only Paint is consumed; Enter and Leave still reach the button after the flag is set.
        switch (event->type()) {
        case QEvent::Paint:
            paint(b);
            return true; // the skin draws the whole button
        case QEvent::Enter:
            b->setProperty(kHoverProperty, true);
            b->update();
            break;
        case QEvent::Leave:
            b->setProperty(kHoverProperty, false);
            // With styles 2 and 3 a focused button repaints its remembered face, so a hover face
            // would otherwise stay after the mouse left; resetting it gives Normal.
            b->setProperty(kLastFaceProperty, static_cast<int>(ButtonFace::Normal));
            b->update();
            // With style 1, repaints the button that last drew the focused face, if that is
            // another button.
            if (g_skinStyle == 1 && g_lastFocused && g_lastFocused != b) {
                g_lastFocused->update();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void paint(QPushButton* b) {
        // The paint event is still consumed, so the button stays blank under an invalid style.
        if (!validStyle(g_skinStyle)) {
            reportInvalidStyle();
            return;
        }
        const ButtonFace face = CurrentButtonFace(b);
        QPainter painter(b);
        // The face is remembered only once it has been drawn, and a button counts as last focused
        // only after a focused face is painted.
        if (PaintButtonFace(painter, b, face)) {
            b->setProperty(kLastFaceProperty, static_cast<int>(face));
            if (face == ButtonFace::Focused) {
                g_lastFocused = b;
            }
        }
    }
};

} // namespace

int SkinStyle() {
    return g_skinStyle;
}

QPushButton* LastFocusedButton() {
    return g_lastFocused.data();
}

int WindowStyle() {
    return g_windowStyle;
}

void SetWindowStyle(int style) {
    g_windowStyle = style;
}

void ApplyButtonSkin(QWidget* container, int style) {
    if (!container) {
        return;
    }
    if (style != g_skinStyle) {
        g_invalidStyleReported = false;
    }
    g_skinStyle = style;
    // Prevents a second skinner from filtering the same buttons twice.
    RemoveButtonSkin(container);
    auto* skinner = new ButtonSkinner(container);
    container->setProperty(kSkinProperty, QVariant::fromValue<QObject*>(skinner));
    // Only direct children are skinned, not buttons inside nested widgets.
    for (QObject* child : container->children()) {
        if (isPlainPushButton(child)) {
            skinner->attach(static_cast<QPushButton*>(child));
        }
    }
    // Buttons of every window repaint in the new style.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* w : top->findChildren<QPushButton*>()) {
            w->update();
        }
    }
}

void RemoveButtonSkin(QWidget* container) {
    if (!container) {
        return;
    }
    // The property holds the skinner as a QObject*, so it is cast back before detaching.
    auto* skinner = qobject_cast<QObject*>(container->property(kSkinProperty).value<QObject*>());
    if (!skinner) {
        return;
    }
    for (QObject* child : container->children()) {
        if (isPlainPushButton(child)) {
            static_cast<ButtonSkinner*>(skinner)->detach(static_cast<QPushButton*>(child));
        }
    }
    container->setProperty(kSkinProperty, QVariant());
    // Deleting the skinner also takes it out of the container's children.
    delete skinner;
}

bool HasButtonSkin(const QWidget* container) {
    return container && container->property(kSkinProperty).value<QObject*>() != nullptr;
}

// Precedence runs disabled, pressed, hover, focus, normal, so a disabled button never shows a
// hover face.
ButtonFace CurrentButtonFace(QPushButton* button) {
    if (!button->isEnabled()) {
        return ButtonFace::Disabled;
    }
    if (button->isDown()) {
        return ButtonFace::Pressed;
    }
    if (button->property(kHoverProperty).toBool()) {
        return ButtonFace::Hover;
    }
    if (button->hasFocus()) {
        if (g_skinStyle == 1) {
            return ButtonFace::Focused;
        }
        // Styles 2 and 3 have no focused face: the button keeps the one it had.
        const QVariant last = button->property(kLastFaceProperty);
        // For example, under style 2 a button clicked and left by the mouse stored Normal on
        // Leave, so its focus shows Normal.
        return last.isValid() ? static_cast<ButtonFace>(last.toInt()) : ButtonFace::Normal;
    }
    return ButtonFace::Normal;
}

QPixmap ButtonFacePicture(int style, ButtonFace face) {
    // A null picture makes PaintButtonFace draw nothing and return false.
    if (!validStyle(style) || (face == ButtonFace::Focused && style != 1)) {
        return {};
    }
    // Keyed by resource path; a missing file is cached as a null pixmap, so it is not loaded
    // again.
    static QHash<QString, QPixmap> pictures;
    // Style 2 with Hover gives ":/art/face2_hover.png".
    const QString name = QStringLiteral(":/art/face%1_%2.png").arg(style).arg(faceName(face));
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        it = pictures.insert(name, QPixmap(name));
    }
    return *it;
}

void DrawNinePartPicture(QPainter& painter, const QRect& target, const QPixmap& picture) {
    // Corners of kBorder by kBorder are drawn unscaled, edges stretched along one axis, the centre
    // along both.
    qDrawBorderPixmap(&painter, target, QMargins(kBorder, kBorder, kBorder, kBorder), picture);
}

bool PaintButtonFace(QPainter& painter, QPushButton* button, ButtonFace face) {
    const QPixmap picture = ButtonFacePicture(g_skinStyle, face);
    if (picture.isNull()) {
        return false;
    }
    DrawNinePartPicture(painter, button->rect(), picture);
    painter.setFont(button->font());
    painter.setPen(kCaptionColour);
    // TextShowMnemonic turns an "&" in the caption into an underlined shortcut letter.
    painter.drawText(button->rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                     button->text());
    return true;
}

} // namespace lanxi
