/*
 * Draws a QLabel's text itself on a see-through background, optionally over a white copy offset
 * one pixel right and down.
 */
#include "ui/raised_label.h"

#include <QPainter>

namespace lanxi {

RaisedLabel::RaisedLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void RaisedLabel::setRaised(bool raised) {
    raised_ = raised;
    update();
}

QColor RaisedLabel::textColour() const {
    return palette().color(QPalette::WindowText);
}

void RaisedLabel::setTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    update();
}

// Replaces QLabel's painting entirely: only the text is drawn, in the palette's WindowText colour.
// The white copy goes first so the caption lies over it.
void RaisedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = contentsRect();
    if (raised_) {
        painter.setPen(Qt::white);
        painter.drawText(area.translated(1, 1), static_cast<int>(alignment()), text());
    }
    painter.setPen(textColour());
    painter.drawText(area, static_cast<int>(alignment()), text());
}

} // namespace lanxi
