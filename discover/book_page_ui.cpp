#include "discover/book_page_ui.h"

#include "discover/book_page.h"
#include "net/http_fetch_ui.h"
#include "net/url.h"

namespace lanxi {

BookInfo ScrapeBookPageWaiting(std::string_view url, int site) {
    const BookPageRules rules = ReadBookPageRules(site);
    return ParseBookPage(FetchPageTextWaiting(CompleteSiteAddress(url, rules.siteBase)), rules);
}

} // namespace lanxi
