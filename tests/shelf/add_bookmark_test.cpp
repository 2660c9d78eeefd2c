/*
 * Tests BookmarkSite and StoreBookmark against an open bookshelf. A new book adds a row, the same
 * book seen again only moves its bookmark fields, a shelf of 40 rows refuses new books, and an
 * empty scrape fails. The fixture opens the shelf in its constructor body, after the TempHome
 * member is built, and closes it in its destructor body, before that member is destroyed. The
 * shelf starts with one example row, which the counts below include.
 */
#include "shelf/add_bookmark.h"
#include "shelf/bookshelf_store.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

TEST(BookmarkSite, TheSecondSiteIsKnownByItsNameInAnyLetterCase) {
    struct Case {
        const char* address;
        int site;
    } cases[] = {
        {"http://kanshuzhan.localhost:8733/files/article/html/4/4321/43210002.html", 1},
        {"http://WWW.KANSHUZHAN.COM/files/1.html", 1},
        {"http://rdzw.localhost:8733/Html/Book/2/2445/24450003.shtml", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BookmarkSite(c.address), c.site);
    }
}

class StoringBookmarks : public ::testing::Test {
protected:
    StoringBookmarks() { EXPECT_TRUE(OpenBookshelf()); }
    ~StoringBookmarks() override { CloseBookshelf(); }

    // Builds a complete BookInfo with a fixed author, status and newest chapter. Its addresses are
    // built from the id in site 0's path forms.
    static BookInfo book(const std::string& id, const std::string& title) {
        BookInfo b;
        b.bookId = id;
        b.title = title;
        b.author = "作者"_gbk;
        b.status = "连载"_gbk;
        b.newestChapterTitle = "第9章"_gbk;
        b.newestChapterUrl = "/Html/Book/0/" + id + "/9.shtml";
        b.bookPageUrl = "http://rdzw.localhost:8733//Book/" + id + "/Index.aspx";
        b.directoryUrl = "/Html/Book/0/" + id + "/";
        return b;
    }
    // The chapter holds a title and two addresses. The tests show that a new row stores the first
    // address and a moved row stores the second.
    static BookmarkChapter chapter(const std::string& n) {
        return {"第"_gbk + n + "章"_gbk, "/new/" + n + ".shtml", "/moved/" + n + ".shtml"};
    }
    // Returns the row whose stored GBK title matches exactly. When there is none, it records a
    // test failure and returns an empty record.
    BookmarkRecord row(const std::string& title) {
        for (const BookmarkRecord& r : ReadBookmarks()) {
            if (r.name == title) {
                return r;
            }
        }
        ADD_FAILURE() << "no row";
        return {};
    }

    test::TempHome home;
};

TEST_F(StoringBookmarks, ANewBookIsAddedAndTheSameBookLaterOnlyMovesItsBookmark) {
    BookmarkOutcome added = StoreBookmark(chapter("1"), 0, book("2445", "竹林听雨"_gbk));
    EXPECT_EQ(added.result, BookmarkResult::Added);
    // The pane text begins with two CRLFs before the message.
    EXPECT_EQ(added.paneText, "\r\n\r\n 更新书签成功！"_gbk);
    const BookmarkRecord first = row("竹林听雨"_gbk);
    EXPECT_EQ(first.shuhao, 2445);
    EXPECT_EQ(first.lx_sq, "第1章"_gbk);
    EXPECT_EQ(first.lx_squrl, "/new/1.shtml"); // a new row takes the chapter's own address
    EXPECT_EQ(first.zd, "0");

    // The page now words the title with blanks around it: still the same bookmark.
    BookInfo again = book("2445", "  竹林听雨 "_gbk);
    again.author = "别人"_gbk;
    // This call passes site 1 and a different author, yet it finds the row by the trimmed title.
    // Only lx_sq, lx_squrl and zd are expected to change.
    BookmarkOutcome moved = StoreBookmark(chapter("5"), 1, again);
    EXPECT_EQ(moved.result, BookmarkResult::Moved);
    EXPECT_EQ(CountBookmarks(), 2); // the example book and this one
    BookmarkRecord after = row("竹林听雨"_gbk);
    EXPECT_EQ(after.lx_sq, "第5章"_gbk);
    EXPECT_EQ(after.lx_squrl, "/moved/5.shtml"); // a moved row takes the address box's address
    EXPECT_EQ(after.zd, "1");
    // Copying the three changed fields back from first lets the comparisons below check that the
    // other fields were left alone.
    after.lx_sq = first.lx_sq;
    after.lx_squrl = first.lx_squrl;
    after.zd = first.zd;
    EXPECT_EQ(after.zuozhe, first.zuozhe); // nothing else changed
    EXPECT_EQ(after.lx_zxurl, first.lx_zxurl);
    EXPECT_EQ(after.lx_sy, first.lx_sy);
}

TEST_F(StoringBookmarks, TheFortyFirstBookIsRefusedButBooksOnTheShelfStillMove) {
    // Books are added until the count reaches 39, and that count includes the example row. Ids
    // start at 101.
    for (int i = 1; CountBookmarks() < 39; ++i) {
        ASSERT_EQ(StoreBookmark(chapter("1"), 0,
                                book(std::to_string(100 + i), "书"_gbk + std::to_string(i)))
                      .result,
                  BookmarkResult::Added);
    }
    EXPECT_EQ(StoreBookmark(chapter("1"), 0, book("500", "第四十本"_gbk)).result,
              BookmarkResult::Added); // the insert that makes the 40th row is allowed
    const std::vector<BookmarkRecord> before = ReadBookmarks();
    ASSERT_EQ(before.size(), 40u);

    BookmarkOutcome full = StoreBookmark(chapter("1"), 0, book("501", "第四十一本"_gbk));
    EXPECT_EQ(full.result, BookmarkResult::Full);
    EXPECT_TRUE(full.paneText.empty()); // the pane is left alone
    EXPECT_EQ(ReadBookmarks().size(), 40u);
    EXPECT_FALSE(FindBookmark(BookNumberCriteria("501")));

    // A book already on a full shelf still moves its bookmark, so the limit applies only to adding
    // rows.
    EXPECT_EQ(StoreBookmark(chapter("8"), 0, book("500", "第四十本"_gbk)).result,
              BookmarkResult::Moved);
    EXPECT_EQ(row("第四十本"_gbk).lx_sq, "第8章"_gbk);
}

TEST_F(StoringBookmarks, AnEmptyScrapeFailsWithTheFailureText) {
    // Even with a row whose title is empty on the shelf: it is not moved.
    NewBookmark untitled;
    // A row with a book number and no title.
    untitled.bookNumber = "55";
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(untitled)));
    // An empty BookInfo must fail rather than match the untitled row by its empty title.
    BookmarkOutcome failed = StoreBookmark(chapter("1"), 0, BookInfo{});
    EXPECT_EQ(failed.result, BookmarkResult::Failed);
    EXPECT_EQ(failed.paneText, "\r\n\r\n书签更新失败，如有疑问请联系作者"_gbk);
    EXPECT_EQ(CountBookmarks(), 2);
    EXPECT_TRUE(row("").lx_sq.empty());
    // The same book number under another title fails too.
    EXPECT_EQ(StoreBookmark(chapter("1"), 0, book("1234", "改了名的书"_gbk)).result,
              BookmarkResult::Failed);
}

} // namespace
