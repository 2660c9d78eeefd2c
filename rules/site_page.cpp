/*
 * Works out which character set a site's page is in and converts between that set and the
 * program's GB18030 text. ParsePageCharset turns a rule value into a PageCharset, and
 * EffectivePageCharset settles it for each page, which in automatic mode means trying the
 * byte-order mark, the last Content-Type header, the first meta tag in the opening 4 KB and
 * finally a UTF-8 check, in that order. DecodeSitePage converts fetched bytes with that answer;
 * ToSiteCharset converts outgoing text the other way. FetchSitePage chains them: address
 * converted, request made, body decoded with the response's own headers.
 */
#include "rules/site_page.h"

#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <algorithm>
#include <array>

namespace lanxi {

using namespace literals;

namespace {

// The UTF-8 byte-order mark: in automatic mode a body starting with it is UTF-8, and it is cut off
// before conversion.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Only this many leading bytes are lowercased and searched for meta tags, so a long page costs no
// more than a short one.
constexpr size_t kMetaWindow = 4096;

// Only the ASCII capitals change; every other byte is kept.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowerText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// An all-blank value becomes empty, which ParsePageCharset reads as GBK.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The bytes a charset name may hold; the value ends at the first other byte, such as a closing
// quote, ';', '\r' or '>'.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The value of "charset=" from `at` on in lower-case text: blanks and one quote skipped.
std::string charsetValueAt(std::string_view lower, size_t at) {
    // `at` points at the word "charset", so this lands just after it; for `charset = "utf-8"` the
    // blanks lead to '=', then blanks and the quote are skipped and "utf-8" is read up to the
    // closing quote.
    at += std::string_view("charset").size();
    while (at < lower.size() && isBlank(lower[at])) {
        ++at;
    }
    // No '=' after the word gives "", which callers treat as no charset named.
    if (at >= lower.size() || lower[at] != '=') {
        return {};
    }
    ++at;
    while (at < lower.size() && (isBlank(lower[at]) || lower[at] == '"' || lower[at] == '\'')) {
        ++at;
    }
    size_t end = at;
    while (end < lower.size() && isNameChar(lower[end])) {
        ++end;
    }
    return std::string(lower.substr(at, end - at));
}

// The charset a Content-Type header line names; the last such line counts, as one block
// holds only the final response.
std::string headerCharset(std::string_view headers) {
    // Lowercased once, so "Content-Type" and "CHARSET" match in any case.
    const std::string lower = asciiLowerText(headers);
    std::string found;
    size_t start = 0;
    while (start < lower.size()) {
        size_t end = lower.find('\n', start);
        if (end == std::string::npos) {
            end = lower.size();
        }
        std::string_view line = std::string_view(lower).substr(start, end - start);
        if (line.rfind("content-type:", 0) == 0) {
            const size_t at = line.find("charset");
            // A later Content-Type line without a charset clears an earlier line's value, since
            // only the last line counts.
            found = at == std::string_view::npos ? std::string() : charsetValueAt(line, at);
        }
        start = end + 1;
    }
    return found;
}

// The charset the first <meta> tag naming one gives within the page's first 4 KB:
// <meta charset="..."> or the content of an http-equiv Content-Type.
std::string metaCharset(std::string_view body) {
    const std::string lower = asciiLowerText(body.substr(0, kMetaWindow));
    size_t at = 0;
    while ((at = lower.find("<meta", at)) != std::string::npos) {
        // A tag with no closing '>' runs to the end of the window; the next search then starts
        // there and finds nothing.
        const size_t end = std::min(lower.find('>', at), lower.size());
        const std::string_view tag = std::string_view(lower).substr(at, end - at);
        if (const size_t c = tag.find("charset"); c != std::string_view::npos) {
            // A "charset" with no value, as in `<meta name="charset-note">`, gives "" and the
            // search moves on to the next meta tag.
            if (std::string value = charsetValueAt(tag, c); !value.empty()) {
                return value;
            }
        }
        at = end;
    }
    return {};
}

// Empty names and names the converter does not know are passed over, so detection falls through to
// the next source.
bool usable(const std::string& name) {
    return !name.empty() && (IsGbkFamily(name) || CharsetKnown(name));
}

} // namespace

bool IsGbkFamily(std::string_view charset) {
    static constexpr std::array kNames{"gbk",   "gb2312", "gb18030", "cp936",
                                       "x-gbk", "ms936",  "euc-cn",  "windows-936"};
    // " GB2312 " matches after trimming and lowercasing.
    const std::string lower = asciiLowerText(trimmed(charset));
    return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

PageCharset ParsePageCharset(std::string_view ruleValue) {
    const std::string_view value = trimmed(ruleValue);
    PageCharset c;
    if (value.empty()) {
        c.name = "GBK";
    } else if (value == "自动"_gbk) {
        c.automatic = true;
    } else if (IsGbkFamily(value)) {
        c.name = "GBK";
    } else if (CharsetKnown(value)) {
        c.name = std::string(value);
    } else {
        c.name = std::string(value);
        c.unknown = true;
    }
    return c;
}

PageCharset ReadPageCharset(int site) {
    // A missing key reads as "", which means GBK.
    return ParsePageCharset(ReadRule("普通信息"_gbk, "网页编码"_gbk, "", site));
}

std::string EffectivePageCharset(const PageCharset& charset, std::string_view headers,
                                 std::string_view body) {
    if (charset.unknown) {
        return "GBK";
    }
    if (!charset.automatic) {
        return charset.name;
    }
    if (body.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        return "UTF-8";
    }
    // The header is tried before the meta tag, so it wins when both name a usable charset.
    for (const std::string& named : {headerCharset(headers), metaCharset(body)}) {
        if (usable(named)) {
            return named;
        }
    }
    return IsValidUtf8(body) ? "UTF-8" : "GBK";
}

std::string DecodeSitePage(std::string_view body, std::string_view headers,
                           const PageCharset& charset) {
    const std::string name = EffectivePageCharset(charset, headers, body);
    // GBK-family bytes are already the program's text; they are only cut at the first NUL.
    if (IsGbkFamily(name)) {
        return std::string(gbk::untilNul(body));
    }
    // The mark is dropped only for UTF-8 (in any letter case), whether named by the rule or
    // detected.
    if (asciiLowerText(name) == "utf-8" && body.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        body.remove_prefix(kUtf8Mark.size());
    }
    // A charset known when the rule was read converts; should it not, the bytes stay as
    // they came rather than the page being lost.
    std::string text = CharsetToGb18030(body, name).value_or(std::string(body));
    return std::string(gbk::untilNul(text));
}

std::string ToSiteCharset(std::string_view text, const PageCharset& charset) {
    // Text of bytes below 0x80 alone is returned unchanged, without calling the converter.
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Automatic mode has no page yet to decide from, so UTF-8 is assumed.
    const std::string name = charset.automatic ? std::string("UTF-8") : charset.name;
    if (plain || charset.unknown || IsGbkFamily(name)) {
        return std::string(text);
    }
    // Text the converter refuses goes out as it came.
    return Gb18030ToCharset(text, name).value_or(std::string(text));
}

std::string SiteRequestAddress(std::string_view address, const PageCharset& charset) {
    return ToSiteCharset(address, charset);
}

FetchPageResult FetchSitePage(std::string_view address, const PageCharset& charset,
                              const std::atomic<bool>* cancel) {
    HttpRequest request;
    request.url = SiteRequestAddress(address, charset);
    const HttpResult r = PerformHttpRequest(request, cancel);
    // The body is decoded even when an error is reported, so a failed fetch gives the decoding of
    // whatever body came back.
    return {DecodeSitePage(r.body, r.headers, charset), r.error, r.status};
}

FetchPageResult FetchSitePage(std::string_view address, int site) {
    // Reads the rule file on every call, which also sets this thread's SiteBaseAddress.
    return FetchSitePage(address, ReadPageCharset(site));
}

} // namespace lanxi
