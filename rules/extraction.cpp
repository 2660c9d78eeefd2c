/*
 * Pulls text out of pages for the site rules. It takes the text between two markers, splits a rule
 * value of the form "start|end" into those markers, and runs a site's HTML replacement list over a
 * text. Positions from the gbk helpers are 1-based.
 */
#include "rules/extraction.h"

#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
    gbk::Pos p = gbk::find(text, start);
    if (p == gbk::kNotFound) {
        return {};
    }
    // An empty start marker means the search begins at the text's first position. Example: for
    // "a<b>c</b>" with start "<b>", p = 2 and q = 5, so rest is "c</b>".
    gbk::Pos q = start.empty() ? 1 : p + gbk::length(start);
    std::string_view rest =
        q > gbk::length(text) ? std::string_view() : text.substr(static_cast<size_t>(q - 1));
    // Continuing the example: end "</b>" gives e = 2, and mid takes 1 piece from rest, giving "c".
    gbk::Pos e = gbk::find(rest, end);
    return gbk::mid(rest, 1, e - 1);
}

MarkerPair SplitMarkerPair(std::string_view ruleValue) {
    std::vector<std::string> parts = gbk::split(ruleValue, "|");
    MarkerPair pair;
    if (parts.size() >= 1) {
        pair.start = parts[0];
    }
    if (parts.size() >= 2) {
        pair.end = parts[1];
    }
    return pair;
}

std::string ApplyHtmlFilter(std::string_view text) {
    return ApplyHtmlFilterList(text, ReadRule("普通信息"_gbk, "HTML", ""));
}

// The list holds items separated by "|", each written as "from%&to". Every "#换行" mark becomes CR
// LF, a doubled CR LF becomes one, and a pair of blanks becomes one blank. This is done over the
// whole list, so it touches both sides of every item.
std::string ApplyHtmlFilterList(std::string_view text, std::string_view list) {
    static const std::string kLineBreakMark = "#换行"_gbk;
    std::string normalised = gbk::replaceAll(list, kLineBreakMark, "\r\n");
    normalised = gbk::replaceAll(normalised, "\r\n\r\n", "\r\n");
    normalised = gbk::replaceAll(normalised, "  ", " ");

    std::string result(text);
    std::string replaced;
    for (const std::string& item : gbk::split(normalised, "|")) {
        std::vector<std::string> parts = gbk::split(item, "%&");
        // An item without exactly one "%&" or with an empty pattern is skipped. A result is kept
        // only when replaceAllInto returns true.
        if (parts.size() == 2 && !parts[0].empty() &&
            gbk::replaceAllInto(replaced, result, parts[0], parts[1], 1, -1, true)) {
            result.swap(replaced);
        }
    }
    return result;
}

} // namespace lanxi
