/*
 * Reads a book page with the site's rules and charset, fetching it through the waiting fetch
 * rather than on a worker thread, and parses it.
 */
#include "discover/book_page_ui.h"

#include "discover/book_page.h"
#include "net/url.h"
#include "rules/site_page_ui.h"

namespace lanxi {

BookInfo ScrapeBookPageWaiting(std::string_view url, int site) {
    const BookPageRules rules = ReadBookPageRules(site);
    const PageCharset charset = ReadPageCharset(site);
    return ParseBookPage(FetchSitePageWaiting(CompleteSiteAddress(url, rules.siteBase), charset),
                         rules);
}

} // namespace lanxi
