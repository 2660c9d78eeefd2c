#pragma once
// Push buttons drawn with picture faces in one of three styles (1 "蓝色风格", 2 "银色风格",
// 3 "淡蓝风格"). One style holds for every skinned button of every window: a button repaints
// in the style of the last ApplyButtonSkin call, whatever window it belongs to.
#include <QPixmap>

class QPainter;
class QPushButton;
class QRect;
class QWidget;

namespace lanxi {

enum class ButtonFace { Normal, Hover, Pressed, Disabled, Focused };

// The style the skinned buttons draw with (the last ApplyButtonSkin's).
int SkinStyle();
// The button that last drew its focused face; null when none (or it is gone).
QPushButton* LastFocusedButton();

// The reader's chosen style ([系统设置] 窗体风格), which ShowAppWindow skins windows with.
int WindowStyle();
void SetWindowStyle(int style);

// Skins every push button that is a direct child of `container` (exactly QPushButton: colour
// pickers and picture buttons keep their own look) and sets SkinStyle. Applying again first
// drops the container's earlier skin. A style outside 1..3 draws no face; the message
// "无效的样式常量值." comes once per style change, not at every repaint.
void ApplyButtonSkin(QWidget* container, int style);
// The platform draws the container's push buttons again; nothing when it has no skin.
void RemoveButtonSkin(QWidget* container);
bool HasButtonSkin(const QWidget* container);

// The face a skinned button shows now: disabled, pressed, hovered, focused (style 1 only;
// styles 2 and 3 keep the face they had), else normal.
ButtonFace CurrentButtonFace(QPushButton* button);
// The stored picture of a style and face; null for a face the style lacks (focused in
// styles 2 and 3) and for styles outside 1..3.
QPixmap ButtonFacePicture(int style, ButtonFace face);
// Draws `picture` over `target` in nine parts with 4-pixel borders: corners copied as they
// are, edges stretched along their length, the centre stretched both ways.
void DrawNinePartPicture(QPainter& painter, const QRect& target, const QPixmap& picture);
// Draws one face of SkinStyle and the button's caption (RGB 0, 64, 128, centred, one line,
// "&" marking the next character); false when the style has no such face.
bool PaintButtonFace(QPainter& painter, QPushButton* button, ButtonFace face);

} // namespace lanxi
