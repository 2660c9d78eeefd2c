/*
 * Skins one item view by filtering its paint events. attach gives the view a 2-pixel plain box
 * frame, marks it with the type and scheme properties, and installs the filter on the view. When
 * the view's column header is shown, attach also installs the filter on the header's viewport. The
 * filter lets the view paint itself and then draws the two frame lines over it, while the header
 * is drawn wholly by paintHeader. The QPointer members become null when the view or header is
 * destroyed.
 */
#include "ui/list_skin.h"

#include "ui/shared_style_ui.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>

namespace lanxi {
namespace {

// Colour scheme 0, the only one the program uses.
const QColor kOuterFrame(26, 138, 214); // also the header separators and bottom line
const QColor kInnerFrame(251, 250, 255);
const QColor kHeaderTopFrom(212, 242, 250);
const QColor kHeaderTopTo(82, 214, 252);
const QColor kHeaderBottomFrom(60, 109, 237);
const QColor kHeaderBottomTo(61, 191, 243);
const QColor kLightSeparator(212, 242, 250);
const QColor kHeaderText(0, 0, 102);
constexpr int kFrameWidth = 2;

} // namespace

ListSkin::~ListSkin() {
    detach();
}

bool ListSkin::attach(QWidget* list) {
    if (isAttached()) {
        return false;
    }
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (!view) {
        return false;
    }
    list_ = view;
    // Room for the two frame lines the skin draws over the list's own edge.
    view->setFrameStyle(QFrame::Box | QFrame::Plain);
    view->setLineWidth(kFrameWidth);
    view->installEventFilter(this);
    // The header is looked up only here, so a header shown later, or a view that is not a
    // QTreeView, gets the frame alone.
    if (auto* tree = qobject_cast<QTreeView*>(view); tree && !tree->isHeaderHidden()) {
        header_ = tree->header();
        header_->viewport()->installEventFilter(this);
        header_->viewport()->update();
    }
    view->setProperty(kListSkinTypeProperty, kListSkinType);
    setColourScheme(0);
    return true;
}

bool ListSkin::isAttached() const {
    return !list_.isNull();
}

QAbstractItemView* ListSkin::attachedList() const {
    return list_.data();
}

void ListSkin::setColourScheme(int scheme) {
    scheme_ = scheme;
    if (list_) {
        list_->setProperty(kListSkinSchemeProperty, scheme);
        list_->update();
        if (header_) {
            header_->viewport()->update();
        }
    }
}

void ListSkin::detach() {
    if (header_) {
        header_->viewport()->removeEventFilter(this);
    }
    if (list_) {
        list_->removeEventFilter(this);
    }
}

bool ListSkin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint) {
        return false;
    }
    if (header_ && watched == header_->viewport()) {
        QWidget* area = header_->viewport();
        // The header is drawn into an offscreen pixmap of the viewport's size and copied in one
        // step. Returning true stops the header's own painting, so only the skin's header shows.
        QPixmap buffer(area->size());
        {
            QPainter offscreen(&buffer);
            paintHeader(offscreen, *header_);
        }
        QPainter(area).drawPixmap(0, 0, buffer);
        return true;
    }
    // painting_ marks the nested delivery: sendEvent brings the same paint event back into this
    // filter, which then returns false so the view paints normally.
    if (watched == list_ && !painting_) {
        // The list paints its own frame area first; the skin's lines go over it. (Filters
        // installed on the list after this one see that paint event a second time.)
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        paintFrame(list_);
        return true;
    }
    return false;
}

void ListSkin::paintFrame(QWidget* list) {
    QPainter painter(list);
    painter.setPen(kOuterFrame);
    // The pens are one pixel wide: for a 200 × 100 view the outer rectangle covers x 0..199, y
    // 0..99 and the inner one x 1..198, y 1..98, filling the 2-pixel frame set in attach.
    painter.drawRect(0, 0, list->width() - 1, list->height() - 1);
    painter.setPen(kInnerFrame);
    painter.drawRect(1, 1, list->width() - 3, list->height() - 3);
}

void ListSkin::paintHeader(QPainter& painter, const QHeaderView& header) {
    const int w = header.viewport()->width();
    const int h = header.viewport()->height();
    // For h = 25, half is 12, so rows 0..11 take the top gradient and rows 12..24 the bottom one.
    const int half = h / 2;
    // From the first row's colour to the last row's, each exact (pixel centres are at .5).
    QLinearGradient top(0, 0.5, 0, half - 0.5);
    top.setColorAt(0, kHeaderTopFrom);
    top.setColorAt(1, kHeaderTopTo);
    painter.fillRect(0, 0, w, half, top);
    QLinearGradient bottom(0, half + 0.5, 0, h - 0.5);
    bottom.setColorAt(0, kHeaderBottomFrom);
    bottom.setColorAt(1, kHeaderBottomTo);
    painter.fillRect(0, half, w, h - half, bottom);

    painter.setFont(SharedUiFont());
    // Sections are walked in visual order and mapped to logical indexes, so moved columns are
    // drawn where they appear. Hidden and zero-width sections draw nothing.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (header.isSectionHidden(logical) || header.sectionSize(logical) == 0) {
            continue;
        }
        const int left = header.sectionViewportPosition(logical);
        const int right = left + header.sectionSize(logical); // one past the column
        const QString title = header.model()
                                  ? header.model()->headerData(logical, Qt::Horizontal).toString()
                                  : QString();
        painter.setPen(kHeaderText);
        painter.drawText(QRect(left + 5, 2, right - left - 5, h - 2),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
        painter.setPen(kOuterFrame);
        // Each section ends with a dark line on its own last pixel column and a light one on the
        // first column of the next section.
        painter.drawLine(right - 1, 0, right - 1, h - 1);
        painter.setPen(kLightSeparator);
        painter.drawLine(right, 0, right, h - 1);
    }
    painter.setPen(kOuterFrame);
    // Drawn after the loop, so the bottom line crosses the separators' last row.
    painter.drawLine(0, h - 1, w - 1, h - 1);
}

} // namespace lanxi
