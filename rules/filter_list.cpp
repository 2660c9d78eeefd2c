#include "rules/filter_list.h"

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

// Whole, not cut as rule reads are: a list saved back from the editor must keep its tail.
std::string ReadFilterList(int site) {
    (void)ReadRule("普通信息"_gbk, "HTML", "", site); // writes a missing file from the defaults
    const std::string text = ReadFileBytes(RulePath(site)).value_or(std::string());
    return IniReadText(text, "普通信息"_gbk, "HTML", "", text.size());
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
