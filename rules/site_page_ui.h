#pragma once
// FetchSitePage for the window thread: the page is fetched while the window keeps processing
// events, then decoded in the site's character set.
#include "rules/site_page.h"

#include <string>
#include <string_view>

namespace lanxi {

// The page as the program's text; empty when nothing came.
std::string FetchSitePageWaiting(std::string_view address, const PageCharset& charset);
// The same with the site's charset read from its rule file first.
std::string FetchSitePageWaiting(std::string_view address, int site);

} // namespace lanxi
