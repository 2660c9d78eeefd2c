#pragma once
// ScrapeBookPage for the window thread: the page is fetched while the window keeps
// processing events.
#include "reader/book_info.h"

#include <string_view>

namespace lanxi {

// `url` is completed with the site's address when it has no scheme.
BookInfo ScrapeBookPageWaiting(std::string_view url, int site);

} // namespace lanxi
