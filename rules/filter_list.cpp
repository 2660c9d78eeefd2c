#include "rules/filter_list.h"

#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

std::string ReadFilterList(int site) {
    return ReadRule("普通信息"_gbk, "HTML", "", site);
}

bool WriteFilterList(int site, std::string_view gbkText) {
    const std::string mark = "#换行"_gbk;
    // CR LF first, so that it becomes one mark and not two.
    std::string value = gbk::replaceAll(gbkText, "\r\n", mark);
    value = gbk::replaceAll(value, "\n", mark);
    value = gbk::replaceAll(value, "\r", mark);
    return WriteRule("普通信息"_gbk, "HTML", value, site);
}

} // namespace lanxi
