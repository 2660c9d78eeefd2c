/*
 * Checks the pure helpers that give a bookmark row's status text from its newest and bookmark
 * addresses, and its site text from zd.
 */
#include "shelf/shelf_list.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

TEST(ShelfList, StatusComparesTheLastTenBytesOfBothAddressesWithoutCase) {
    struct Case {
        const char* name;
        std::string newest, bookmark;
        bool waiting;
    } cases[] = {
        {"at the newest chapter", "/Html/Book/2/2445/24450012.shtml",
         "http://rdzw.localhost:8733/Html/Book/2/2445/24450012.shtml", true},
        {"behind it", "/Html/Book/2/2445/24450012.shtml", "/Html/Book/2/2445/24450011.shtml",
         false},
        {"letter case", "/A/12345.SHTML", "/b/12345.shtml", true},
        {"shorter than ten bytes", "1.html", "x/1.html", false},
        {"both empty", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkRecord row;
        row.lx_zxurl = c.newest;
        row.lx_squrl = c.bookmark;
        EXPECT_EQ(BookmarkStatus(row), c.waiting ? "等待更新"_gbk : "有更新了"_gbk);
    }
    BookmarkRecord row;
    // With zd unset, the site text is "0"; otherwise it is zd itself.
    EXPECT_EQ(BookmarkSiteText(row), "0");
    row.zd = "1";
    EXPECT_EQ(BookmarkSiteText(row), "1");
}

} // namespace
