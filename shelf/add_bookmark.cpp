/*
 * Picks a bookmark's site from its address and stores the bookmark as a single SQL statement: a
 * move when a row with the book's title exists, a refusal when the shelf is at capacity, otherwise
 * an insert. Whether the statement runs picks the pane message.
 */
#include "shelf/add_bookmark.h"

#include "shelf/bookshelf_store.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

int BookmarkSite(std::string_view currentAddress) {
    return gbk::find(currentAddress, "kanshuzhan", 1, true) != gbk::kNotFound ? 1 : 0;
}

std::string ShelfFullMessage() {
    return "书架已经满了，请清理一下吧！"_gbk;
}

BookmarkOutcome StoreBookmark(const BookmarkChapter& chapter, int site, const BookInfo& book) {
    // Any site other than 1 is stored as "0".
    const std::string siteText = site == 1 ? "1" : "0";
    const std::string title = BookmarkTitle(book.title);
    BookmarkOutcome outcome;
    std::string statement;
    if (title.empty()) {
        // No page, or no title on it: nothing to file the bookmark under, and an empty name
        // must not move some other row that happens to have none.
    } else if (FindBookmark(NameCriteria(title))) {
        statement =
            MoveBookmarkSql(chapter.chapterTitle, chapter.movedRowChapterUrl, siteText, title);
        outcome.result = BookmarkResult::Moved;
    } else if (CountBookmarks() >= kBookshelfCapacity) {
        outcome.result = BookmarkResult::Full;
        // Returns before any SQL runs, leaving paneText empty.
        return outcome;
    } else {
        NewBookmark b;
        b.bookNumber = book.bookId;
        b.title = book.title;
        b.author = book.author;
        b.status = book.status;
        b.newestChapterTitle = book.newestChapterTitle;
        b.newestChapterUrl = book.newestChapterUrl;
        b.chapterTitle = chapter.chapterTitle;
        // A new row takes the bookmark button's address, while a moved row takes the address box's
        // recorded one.
        b.chapterUrl = chapter.newRowChapterUrl;
        b.bookPageUrl = book.bookPageUrl;
        b.directoryUrl = book.directoryUrl;
        b.site = siteText;
        statement = InsertBookmarkSql(b);
        outcome.result = BookmarkResult::Added;
    }
    if (ExecuteSql(statement)) {
        outcome.paneText = "\r\n\r\n 更新书签成功！"_gbk;
    } else {
        outcome.result = BookmarkResult::Failed;
        outcome.paneText = "\r\n\r\n书签更新失败，如有疑问请联系作者"_gbk;
    }
    return outcome;
}

} // namespace lanxi
