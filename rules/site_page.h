#pragma once
// Pages read with a site's rules: the character set the site's pages come in ([普通信息]
// 网页编码), the page turned into the program's text right after the fetch, and addresses and
// search keywords turned into the site's character set before they are percent-encoded.
// The program's text is GB18030, of which GBK is a part, so GBK pages pass unchanged.
#include "net/http_client.h"

#include <atomic>
#include <string>
#include <string_view>

namespace lanxi {

// What a rule file's 网页编码 names.
struct PageCharset {
    std::string name;       // iconv's name of an explicit charset ("GBK", "UTF-8", "Big5")
    bool automatic = false; // 自动: the header, the page or the bytes decide, per page
    // The rule named a charset the converter does not know (`name` then holds it as written,
    // GBK text); pages are read as GBK.
    bool unknown = false;
};

// The meaning of a 网页编码 value (GBK text): empty is GBK, "自动" automatic; names match
// ignoring case and blanks around them.
PageCharset ParsePageCharset(std::string_view ruleValue);
// [普通信息] 网页编码 of the site's rule file (sites as for ReadRule; like every rule read it
// sets SiteBaseAddress to that site's address).
PageCharset ReadPageCharset(int site);

// Whether a charset name is one of the GBK family (GBK, GB2312, GB18030, CP936...), whose
// bytes are already the program's text.
bool IsGbkFamily(std::string_view charset);

// The charset a page is read in. Explicit: that charset. Automatic: a UTF-8 byte-order mark,
// else the charset of the Content-Type header, else a <meta charset> or http-equiv
// Content-Type within the first 4 KB, else UTF-8 when the bytes are valid UTF-8, else GBK.
// Names the converter does not know are passed over. Unknown: GBK.
std::string EffectivePageCharset(const PageCharset& charset, std::string_view headers,
                                 std::string_view body);

// The page as the program's text, up to its first NUL: GBK family bytes unchanged, any other
// charset converted (a UTF-8 byte-order mark dropped; bytes that do not convert become
// U+FFFD).
std::string DecodeSitePage(std::string_view body, std::string_view headers,
                           const PageCharset& charset);

// Text in the charset the site's requests use: the explicit one, UTF-8 with automatic (known
// only once a page has come), unchanged for the GBK family and for text that cannot be
// converted.
std::string ToSiteCharset(std::string_view text, const PageCharset& charset);

// The address as a request sends it: its non-ASCII text in the site's charset (the client
// then percent-encodes those bytes).
std::string SiteRequestAddress(std::string_view address, const PageCharset& charset);

// A plain GET of a page of the site, decoded as above; the error says why nothing came.
// Setting `cancel` ends the request (the caller then bounds the wait itself).
FetchPageResult FetchSitePage(std::string_view address, const PageCharset& charset,
                              const std::atomic<bool>* cancel = nullptr);
// The same with the site's charset read from its rule file first.
FetchPageResult FetchSitePage(std::string_view address, int site);

} // namespace lanxi
