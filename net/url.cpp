/*
 * Splits an address into scheme, host, port and path using the GBK-aware search helpers, whose
 * positions are 1-based with kNotFound for no match. hostStart is the shared anchor: it picks
 * where the host begins from whichever scheme comes first, and UrlHost, UrlPath and UrlPort all
 * measure from it. RequestAddress rebuilds the address from those pieces and percent-encodes the
 * bytes a request line cannot carry.
 */
#include "net/url.h"

#include "text/gbk_text.h"

namespace lanxi {
namespace {

// The scheme that comes first decides, so "https://a/?u=http://b" stays on host a with TLS.
bool httpsComesFirst(std::string_view url) {
    gbk::Pos http = gbk::find(url, "http://");
    gbk::Pos https = gbk::find(url, "https://");
    return https != gbk::kNotFound && (http == gbk::kNotFound || https < http);
}

// 1-based position of the host's first byte.
gbk::Pos hostStart(std::string_view url) {
    if (httpsComesFirst(url)) {
        return gbk::find(url, "https://") + 8;
    }
    gbk::Pos s = gbk::find(url, "http://");
    // Without any scheme the host starts at the first byte, so "site/a.html" has host "site".
    return s == gbk::kNotFound ? 1 : s + 7;
}

} // namespace

bool IsHttpsUrl(std::string_view url) {
    return httpsComesFirst(url);
}

std::string UrlHost(std::string_view url, bool keepPort) {
    gbk::Pos start = hostStart(url);
    gbk::Pos slash = gbk::find(url, "/", start);
    gbk::Pos length = slash == gbk::kNotFound ? gbk::length(url) : slash - start;
    std::string host = gbk::mid(url, start, length);
    if (!keepPort) {
        gbk::Pos colon = gbk::find(host, ":");
        if (colon != gbk::kNotFound) {
            host = gbk::left(host, colon - 1);
        }
    }
    return gbk::lower(host);
}

std::string UrlPath(std::string_view url) {
    // The host is looked for where it starts: a host such as "t" or "p" is also a piece of
    // the scheme's name.
    gbk::Pos slash = gbk::find(url, "/", hostStart(url), true);
    if (slash == gbk::kNotFound) {
        return "/";
    }
    return gbk::mid(url, slash, gbk::length(url));
}

int UrlPort(std::string_view url) {
    std::string hostPort = UrlHost(url, true);
    gbk::Pos colon = gbk::find(hostPort, ":");
    if (colon == gbk::kNotFound) {
        return IsHttpsUrl(url) ? 443 : 80;
    }
    // Keeps the bytes after the colon, e.g. "a.com:81" is 8 long with the colon at 6, so right
    // keeps 2 bytes, "81".
    return static_cast<int>(gbk::integer(gbk::right(hostPort, gbk::length(hostPort) - colon)));
}

bool HasScheme(std::string_view address) {
    return gbk::find(address, "http://") != gbk::kNotFound ||
           gbk::find(address, "https://") != gbk::kNotFound;
}

std::string CompleteSiteAddress(std::string_view address, std::string_view siteBase) {
    if (HasScheme(address)) {
        return std::string(address);
    }
    return std::string(siteBase) + std::string(address);
}

std::string UrlDirectory(std::string_view url) {
    gbk::Pos pos = gbk::findLast(url, "/");
    if (pos == gbk::kNotFound) {
        return std::string(url);
    }
    return gbk::left(url, pos);
}

std::string UrlLastSegment(std::string_view url, int mode) {
    if (mode == 1) {
        std::string d = UrlDirectory(url);
        std::string d2 = gbk::left(d, gbk::length(d) - 1);
        return ReplaceEach(d2, UrlDirectory(d2), "");
    }
    return ReplaceEach(url, UrlDirectory(url) + "|.html", "");
}

std::string RequestAddress(std::string_view url) {
    std::string raw =
        std::string(IsHttpsUrl(url) ? "https://" : "http://") + UrlHost(url, true) + UrlPath(url);
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    // Each byte is judged alone, so a byte at or above 0x80 becomes three characters, e.g. 0xB0
    // gives "%B0"; "%" itself passes through, so an address already escaped is not escaped twice.
    for (unsigned char c : raw) {
        if (c >= 0x80 || c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' ||
            c == '^' || c == '`' || c == '{' || c == '|' || c == '}') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace lanxi
