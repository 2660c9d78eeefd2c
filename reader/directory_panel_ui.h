#pragma once
#include "reader/reader_ui.h"

namespace lanxi {

// Hides the directory tree and gives its width to the reading area.
void CollapseDirectoryPanel(ReaderContext& reader);
// Undoes CollapseDirectoryPanel.
void ExpandDirectoryPanel(ReaderContext& reader);
void ToggleDirectoryPanel(ReaderContext& reader);

} // namespace lanxi
