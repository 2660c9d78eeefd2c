/*
 * Builds one activity-log line by prefixing the caller's GBK text with a time stamp, a GBK colon
 * and two blanks, and ending it with CR LF.
 */
#include "app/activity_log.h"

#include "text/gbk_convert.h"

#include <cstdio>

namespace lanxi {

using namespace literals;

std::string FormatLogTimestamp(const std::tm& t) {
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 110 and 11 give "2010-12".
    std::snprintf(buf, sizeof buf, "%d-%d-%d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string FormatLogLine(const std::tm& time, std::string_view gbkText) {
    // Converted to GBK once, on the first call, then reused.
    static const std::string kColon = "："_gbk;
    std::string line = FormatLogTimestamp(time);
    line += kColon;
    line += "  ";
    line += gbkText;
    line += "\r\n";
    return line;
}

} // namespace lanxi
