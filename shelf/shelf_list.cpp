#include "shelf/shelf_list.h"

#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

namespace {

// The last 10 bytes, every byte an ASCII capital folded: a cut through a character compares
// alike on both sides, so bytes are what count here.
std::string addressEnd(std::string_view address) {
    std::string end = gbk::right(address, 10);
    for (char& c : end) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return end;
}

} // namespace

std::string BookmarkStatus(const BookmarkRecord& row) {
    return addressEnd(row.lx_zxurl) == addressEnd(row.lx_squrl) ? "等待更新"_gbk : "有更新了"_gbk;
}

std::string BookmarkSiteText(const BookmarkRecord& row) {
    return row.zd.empty() ? "0" : row.zd;
}

} // namespace lanxi
