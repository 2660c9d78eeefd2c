#pragma once
// Putting the chapter being read on the bookshelf: the row of its book is moved to this
// chapter, or a new row is made from the book's information page while the shelf holds
// fewer than 40 books.
#include "reader/book_info.h"

#include <string>
#include <string_view>

namespace lanxi {

// 1 when the address contains "kanshuzhan" (ASCII letter case ignored), else 0.
int BookmarkSite(std::string_view currentAddress);

// What the reader knows of the chapter shown (GBK texts).
struct BookmarkChapter {
    std::string chapterTitle;       // the tag of 读取
    std::string newRowChapterUrl;   // the tag of 加书签: the chapter's address
    std::string movedRowChapterUrl; // the tag of 编辑框1: the address box's recorded address
};

enum class BookmarkResult { Added, Moved, Full, Failed };

struct BookmarkOutcome {
    BookmarkResult result = BookmarkResult::Failed;
    std::string paneText; // GBK; empty when the shelf was full (the pane is left alone)
};

// The message of a full shelf (GBK), shown in a box with an information icon.
std::string ShelfFullMessage();

// Everything after the book page was scraped: find the book by its trimmed title and move its
// bookmark, or refuse when 40 or more rows are stored, or insert a new row.
BookmarkOutcome StoreBookmark(const BookmarkChapter& chapter, int site, const BookInfo& book);

} // namespace lanxi
