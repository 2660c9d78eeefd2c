#pragma once
// The bookshelf: one SQLite file with the table lx_sq, one row a bookmark. One connection
// serves the whole program, one lock around each operation, so the window thread and the
// refresh workers may use it at once. Texts are GBK here and UTF-8 in the file. Statements
// are built by the builders below: every text value stays inside its literal (single quotes
// doubled) and a book number that is not all digits gives no statement, which fails.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi {

// One row of lx_sq (GBK texts; a NULL text reads as empty, a NULL number as 0).
struct BookmarkRecord {
    long long shuhao = 0; // book number on its site
    std::string name;     // title: bookmarks are found, moved and deleted by it
    std::string zuozhe;   // author
    std::string lx_zt;    // status as the site words it
    std::string lx_zx;    // newest chapter title
    std::string lx_zxurl; // newest chapter address
    std::string lx_sq;    // bookmarked chapter title
    std::string lx_squrl; // bookmarked chapter address
    std::string lx_sy;    // book page address
    std::string lx_ml;    // directory address
    std::string zd;       // site, "0" or "1"; empty counts as "0"
};

inline constexpr int kBookshelfCapacity = 40;

// <program directory>/data/lx_rdzw_bd.acc
std::filesystem::path BookshelfPath();

// Creates a missing file (the table, its index and an example book), connects and adds the
// column zd to a table that lacks it. An existing file that is no usable bookshelf is left
// exactly as it was and gives false; the store then stays closed.
[[nodiscard]] bool OpenBookshelf();
void CloseBookshelf();
bool BookshelfIsOpen();

// Runs one statement; true when it ran (also when it changed no row). An empty text, more
// than one statement, or a closed store gives false.
[[nodiscard]] bool ExecuteSql(std::string_view gbkStatement);
int CountBookmarks();
// Whether a row satisfies the condition (from NameCriteria or BookNumberCriteria).
bool FindBookmark(std::string_view gbkCriteria);
// Every row in the order the books were added.
std::vector<BookmarkRecord> ReadBookmarks();

// The statements, byte for byte as the program sends them.
std::string MigrationSql(); // 1
struct NewBookmark {
    std::string bookNumber, title, author, status, newestChapterTitle, newestChapterUrl,
        chapterTitle, chapterUrl, bookPageUrl, directoryUrl, site;
};
std::string InsertBookmarkSql(const NewBookmark& b); // 2
std::string MoveBookmarkSql(std::string_view chapterTitle, std::string_view chapterUrl,
                            std::string_view site, std::string_view title); // 3
struct BookData {
    std::string bookNumber, author, status, newestChapterTitle, newestChapterUrl, bookPageUrl,
        directoryUrl;
};
std::string RefreshBookSql(const BookData& d, std::string_view title); // 4
std::string RefreshBookmarkSql(const BookData& d, std::string_view chapterTitle,
                               std::string_view chapterUrl, std::string_view site,
                               std::string_view title); // 5
std::string DeleteBookmarkSql(std::string_view title);  // 6

std::string NameCriteria(std::string_view title);        // name='<title>', blanks trimmed
std::string BookNumberCriteria(std::string_view number); // shuhao=<number>, blanks trimmed

// A title as it is stored and looked up: without blanks around it.
std::string BookmarkTitle(std::string_view title);

} // namespace lanxi
