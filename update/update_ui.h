#pragma once
// The update check and the announcement as the main window runs them.
#include "reader/reader_ui.h"
#include "update/update_check.h"

#include <QString>

#include <functional>

class QWidget;

namespace lanxi {

struct UpdateHooks {
    // Downloads, verifies and hands over to the unpacker; true when the program is to end so
    // the new one can take its place. False (a cancelled or unverified download) shows the
    // main window again.
    std::function<bool(const UpdateInfo&)> install;
    std::function<void()> endProgram; // ends the process at once, writing nothing
};

// An empty marker is the reported check (the menu's 检查更新), which also says when there is
// nothing newer; any other marker checks silently.
void CheckForUpdate(QWidget* mainWindow, const QString& marker, const UpdateHooks& hooks);

// The maker's announcement: lines at the end of the reading pane, a text in the status bar.
void FetchAnnouncement(ReaderContext& reader);

} // namespace lanxi
