/*
 * Collapses and expands the directory panel. Collapsing saves the tree's width and adds it to the
 * reading pane, page view and address box, then moves them to fixed left edges. Expanding
 * subtracts that saved width again, so it must follow a collapse. directoryCollapsed records which
 * state applies, and both the toggle and the directory load test it before acting.
 */
#include "reader/directory_panel_ui.h"

#include "ui/html_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace lanxi {
namespace {

// Moves horizontally only and keeps the top.
void setLeft(QWidget* w, int left) {
    w->move(left, w->y());
}
// Resizes the width only and keeps the height.
void setWidth(QWidget* w, int width) {
    w->resize(width, w->height());
}

} // namespace

void CollapseDirectoryPanel(ReaderContext& reader) {
    const ReaderControls& ui = reader.controls;
    reader.panel.savedDirectoryWidth = ui.directoryTree->width();
    const int saved = reader.panel.savedDirectoryWidth;
    ui.directoryTree->hide();
    ui.directoryButton->hide();
    setLeft(ui.panelToggle, 5);
    ui.panelToggle->setText(QStringLiteral(">"));
    for (QWidget* w :
         {static_cast<QWidget*>(ui.addressLabel), static_cast<QWidget*>(ui.readingPane),
          static_cast<QWidget*>(ui.pageView), static_cast<QWidget*>(ui.chapterLabel)}) {
        setLeft(w, 15);
    }
    // The address box starts one pixel inside the label's right edge.
    setLeft(ui.addressBox, ui.addressLabel->x() + ui.addressLabel->width() - 1);
    setWidth(ui.readingPane, ui.readingPane->width() + saved);
    // The page view takes the reading pane's new width, so the two stay equal in both states.
    setWidth(ui.pageView, ui.readingPane->width());
    setWidth(ui.addressBox, ui.addressBox->width() + saved);
    // The chapter label spans the address label and box together.
    setWidth(ui.chapterLabel, ui.addressLabel->width() + ui.addressBox->width());
    reader.panel.directoryCollapsed = true;
}

void ExpandDirectoryPanel(ReaderContext& reader) {
    const ReaderControls& ui = reader.controls;
    const int saved = reader.panel.savedDirectoryWidth;
    // Subtracting a width not added by a collapse would shrink these widgets, which is why callers
    // check directoryCollapsed first.
    setWidth(ui.readingPane, ui.readingPane->width() - saved);
    setWidth(ui.pageView, ui.readingPane->width());
    setWidth(ui.addressBox, ui.addressBox->width() - saved);
    for (QWidget* w :
         {static_cast<QWidget*>(ui.readingPane), static_cast<QWidget*>(ui.addressLabel),
          static_cast<QWidget*>(ui.pageView), static_cast<QWidget*>(ui.chapterLabel)}) {
        setLeft(w, 150);
    }
    setLeft(ui.addressBox, ui.addressLabel->width() + ui.addressLabel->x() - 1);
    setLeft(ui.panelToggle, 141);
    ui.directoryTree->show();
    ui.directoryButton->show();
    ui.panelToggle->setText(QStringLiteral("<"));
    setWidth(ui.chapterLabel, ui.addressLabel->width() + ui.addressBox->width());
    reader.panel.directoryCollapsed = false;
}

void ToggleDirectoryPanel(ReaderContext& reader) {
    if (reader.panel.directoryCollapsed) {
        ExpandDirectoryPanel(reader);
    } else {
        CollapseDirectoryPanel(reader);
    }
}

} // namespace lanxi
