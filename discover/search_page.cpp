#include "discover/search_page.h"

#include "net/url.h"
#include "rules/extraction.h"
#include "rules/regex.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

namespace {

// Letters and digits stay, every other byte becomes %XX. In the program's own text a second
// byte is encoded whatever it looks like: it belongs to its character. Bytes of another
// charset have no such walk; every byte stands alone.
std::string percentEncode(std::string_view bytes, bool programText) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool secondByte = programText && i > 0 && !gbk::isCharacterStart(bytes, i);
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (plain && !secondByte) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string EncodeKeyword(std::string_view gbk) {
    return percentEncode(gbk, true);
}

std::string EncodeSiteKeyword(std::string_view text, const PageCharset& charset) {
    const std::string bytes = ToSiteCharset(text, charset);
    return bytes == text ? percentEncode(text, true) : percentEncode(bytes, false);
}

SearchRules ReadSearchRules(int site) {
    const std::string section = "搜索书籍"_gbk;
    SearchRules r;
    // The list first, so that the site's own reads leave SiteBaseAddress at its address.
    r.htmlFilter = ReadRule("普通信息"_gbk, "HTML", "");
    r.siteBase = ReadRule("普通信息"_gbk, "网站地址"_gbk, "", site);
    r.authorTemplate = ReadRule(section, "作者搜索"_gbk, "", site);
    r.titleTemplate = ReadRule(section, "标题搜索"_gbk, "", site);
    r.pagingPattern = gbk::replaceAll(
        gbk::replaceAll(ReadRule(section, "搜索分页"_gbk, "", site), " ", ""), "\r\n", "");
    r.rowPattern = ReadRule(section, "搜索规则"_gbk, "", site);
    return r;
}

std::string SearchAddress(const SearchRules& rules, SearchBy by, std::string_view encodedKeyword,
                          int page) {
    const std::string& pattern = by == SearchBy::Title ? rules.titleTemplate : rules.authorTemplate;
    std::string address =
        rules.siteBase + gbk::replaceAll(pattern, "<%关键词%>"_gbk, encodedKeyword);
    return gbk::replaceAll(address, "<%页码%>"_gbk, std::to_string(page));
}

namespace {

SearchRow siteOneRow(const RegexMatch& m, const std::string& htmlFilter) {
    SearchRow r;
    r.id = UrlLastSegment(group(m, 1), 0);
    r.title = group(m, 2);
    r.author = group(m, 5);
    r.newestAndDate = ApplyHtmlFilterList(group(m, 4), htmlFilter) + "/" + group(m, 7);
    r.bookPageUrl = group(m, 1);
    r.directoryUrl = group(m, 3);
    r.site = "1";
    return r;
}

SearchRow siteZeroRow(const RegexMatch& m, const std::string& htmlFilter) {
    SearchRow r;
    r.id = UrlLastSegment(group(m, 1), 1);
    r.title = group(m, 2);
    r.author = group(m, 3);
    r.newestAndDate = ApplyHtmlFilterList(group(m, 5), htmlFilter) + "/" + group(m, 6);
    r.bookPageUrl = group(m, 1);
    r.directoryUrl = group(m, 4);
    r.site = "0";
    return r;
}

} // namespace

SearchPage ParseSearchPage(std::string_view page, const SearchRules& rules, int site) {
    SearchPage result;
    if (site == 1 && gbk::find(page, "<h1>", 1, true) != gbk::kNotFound) {
        result.bookPage = true;
        return result;
    }
    std::string normalised = gbk::replaceAll(page, "\r\n", "");
    if (site == 1) {
        normalised = gbk::replaceAll(normalised, " ", "");
    }
    for (const RegexMatch& m : findAll(rules.rowPattern, normalised)) {
        result.rows.push_back(site == 1 ? siteOneRow(m, rules.htmlFilter)
                                        : siteZeroRow(m, rules.htmlFilter));
    }
    // The paging pattern lost its blanks, so the page it is matched against loses them too
    // (site 0 keeps them for the rows, whose pattern needs them).
    const std::string withoutBlanks = site == 1 ? normalised : gbk::replaceAll(normalised, " ", "");
    if (std::optional<RegexMatch> paging = findFirst(rules.pagingPattern, withoutBlanks)) {
        result.current = static_cast<int>(gbk::integer(group(*paging, 1)));
        result.total = static_cast<int>(gbk::integer(group(*paging, 2)));
    }
    return result;
}

} // namespace lanxi
