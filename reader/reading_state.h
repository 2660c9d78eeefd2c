#pragma once
// What the chapter reader and the directory keep between commands, owned by the main window
// and handed to the reading code.
#include "reader/book_info.h"

#include <string>

namespace lanxi {

struct ReadingState {
    int currentSiteIndex = 0;   // the site whose rules read the current chapter
    int directorySite = 0;      // the site of the book whose chapters the tree lists
    int chapterSite = 0;        // the site of the chapter read last (and its neighbours)
    BookInfo workingBook;       // the shared working record; each operation fills its fields
    std::string chapterContent; // cleaned text of the last chapter read
    std::string urlBookId;      // last folder name of the current chapter's address
    // Set while a chapter or local page loads, and from start-up until the first one; the
    // reader's keys do nothing while it is set.
    bool readerBusy = false;
    bool directoryLoadStop = false; // ends a directory load in progress (set at shut-down)
    bool addingBookmark = false;    // 加书签 is waiting for the book's page
    int chapterReads = 0;           // chapter reads in progress (nested reads count)
    bool prefetchNextChapter = true; // [系统设置] 预读下一章: fetch the page behind 下一章 ahead
};

} // namespace lanxi
