#pragma once
#include "reader/reader_ui.h"

#include <functional>

namespace lanxi {

// 加书签: the chapter the reader shows goes on the bookshelf. The book's information page is
// fetched while the window keeps processing events. `reloadShelf` rebuilds the bookshelf
// list when that window is loaded (also after a refusal).
void AddBookmark(ReaderContext& reader, const std::function<void()>& reloadShelf);

} // namespace lanxi
