#pragma once
#include "reader/local_text.h"
#include "reader/reader_ui.h"

#include <QString>

namespace lanxi {

// Opens a local text file and shows its first page (or the saved page of a file of the
// same converted length).
void OpenLocalText(ReaderContext& reader, const QString& path);
// Asks for a .txt file on the desktop and opens it; cancelling does nothing.
void OpenLocalTextWithDialog(ReaderContext& reader);
void ShowLocalPage(ReaderContext& reader, PageDirection direction, bool fromCurrent);

} // namespace lanxi
