/*
 * Fetches a site page from the window thread: the address is converted to the site's charset,
 * HttpFetchWaiting fills the headers, and those headers guide decoding.
 */
#include "rules/site_page_ui.h"

#include "net/http_fetch_ui.h"

namespace lanxi {

std::string FetchSitePageWaiting(std::string_view address, const PageCharset& charset) {
    HttpRequest request;
    request.url = SiteRequestAddress(address, charset);
    std::string headers;
    const std::string body = HttpFetchWaiting(request, &headers);
    return DecodeSitePage(body, headers, charset);
}

std::string FetchSitePageWaiting(std::string_view address, int site) {
    return FetchSitePageWaiting(address, ReadPageCharset(site));
}

} // namespace lanxi
