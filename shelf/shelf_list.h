#pragma once
// How the bookshelf shows a row.
#include "shelf/bookshelf_store.h"

#include <string>

namespace lanxi {

// "等待更新" when the bookmark is at the newest chapter (the last 10 bytes of the two
// addresses agree, ignoring ASCII letter case), else "有更新了". GBK.
std::string BookmarkStatus(const BookmarkRecord& row);

// The row's site as shown: an empty zd counts as "0".
std::string BookmarkSiteText(const BookmarkRecord& row);

} // namespace lanxi
