#pragma once
#include "reader/reader_ui.h"

#include <string>

namespace lanxi {

// Fills the directory tree from a book's directory page with the current site's rules. A
// failed load shows "读取出错！" and reloads the last good directory once.
void LoadChapterDirectory(ReaderContext& reader, const std::string& address);

// The 读 取 目 录 button: the address box, or the last good directory when it is empty.
void LoadDirectoryFromAddressBox(ReaderContext& reader);

// The last good directory (held by the directory button).
std::string LastDirectoryBase(const ReaderContext& reader);

} // namespace lanxi
