#include "shelf/bookshelf_store.h"

#include "platform/paths.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lanxi {

using namespace literals;

namespace {

struct Store {
    std::mutex lock;
    sqlite3* db = nullptr;
    bool hasSiteColumn = false;
    int users = 0; // opens not yet closed: the last close lets go of the file
};

// Never destroyed: a refresh worker may still be writing while the program exits.
Store& store() {
    static Store* s = new Store;
    return *s;
}

// The table as a fresh bookshelf has it, before the column zd is added: the columns in
// their order, the unique book number, the length limits, titles compared without case.
constexpr const char* kCreateTable =
    "CREATE TABLE lx_sq ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " shuhao INTEGER CHECK (shuhao IS NULL OR (typeof(shuhao) = 'integer'"
    " AND shuhao BETWEEN -2147483648 AND 2147483647)),"
    " name TEXT COLLATE NOCASE CHECK (length(name) <= 120),"
    " zuozhe TEXT CHECK (length(zuozhe) <= 80),"
    " lx_zt TEXT CHECK (length(lx_zt) <= 50),"
    " lx_zx TEXT CHECK (length(lx_zx) <= 255),"
    " lx_zxurl TEXT CHECK (length(lx_zxurl) <= 150),"
    " lx_sq TEXT CHECK (length(lx_sq) <= 255),"
    " lx_squrl TEXT CHECK (length(lx_squrl) <= 150),"
    " lx_sy TEXT CHECK (length(lx_sy) <= 255),"
    " lx_ml TEXT CHECK (length(lx_ml) <= 255),"
    " lx_gx TEXT CHECK (length(lx_gx) <= 50),"
    " lx_bz TEXT CHECK (length(lx_bz) <= 255));"
    "CREATE UNIQUE INDEX shuhao ON lx_sq (shuhao);";

// A book of the demo sites, with addresses relative to its site, so a new shelf shows one.
constexpr const char* kExampleRow =
    "INSERT INTO lx_sq (shuhao, name, zuozhe, lx_zt, lx_zx, lx_zxurl, lx_sq, lx_squrl, lx_sy,"
    " lx_ml, lx_gx, lx_bz) VALUES (1234, '星河长歌', '青云客', '连载', '第3200章 山门初见',"
    " '/Html/Book/1/1234/12343200.shtml', '第1章 小院问路', '/Html/Book/1/1234/12340001.shtml',"
    " '/Book/1234/Index.aspx', '/Html/Book/1/1234/', '', '')";

// Every quote byte doubled, one byte at a time: a quote after a stray high byte is a quote
// all the same once the text is converted, so it must not escape the literal.
std::string inLiteral(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + 8);
    for (char c : gbk) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out;
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trimBlanks(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) {
        return {};
    }
    const size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Runs one statement on `db`; false when it does not compile, is more than one statement, or
// fails. SQLite undoes a failed statement's changes, so the table is as before.
bool runOne(sqlite3* db, const std::string& utf8) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()), &statement, &tail) !=
            SQLITE_OK ||
        !statement) {
        sqlite3_finalize(statement);
        return false;
    }
    const std::string_view rest(tail, static_cast<size_t>(utf8.data() + utf8.size() - tail));
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        sqlite3_finalize(statement);
        return false; // one statement a call
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

int columnCount(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM lx_sq LIMIT 0", -1, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return -1; // no table lx_sq, or no database at all
    }
    const int n = sqlite3_column_count(statement);
    sqlite3_finalize(statement);
    return n;
}

bool hasColumn(sqlite3* db, const char* name) {
    return sqlite3_table_column_metadata(db, nullptr, "lx_sq", name, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

// Every write reaches the disk before the statement returns, and the file alone holds the
// whole shelf (no side file to copy along), so a kill loses nothing that was reported done.
bool configure(sqlite3* db) {
    return sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                        nullptr, nullptr) == SQLITE_OK;
}

// Builds a new shelf beside the final name and moves it there in one step, so a crash never
// leaves a half-made file that would later count as damaged.
bool createBookshelf(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Side files of a shelf that is gone belong to no database; SQLite would replay a stale
    // journal into the new one.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + side, ec);
    }
    const std::filesystem::path building =
        path.parent_path() / (path.filename().string() + ".new" + std::to_string(::getpid()));
    std::filesystem::remove(building, ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(building.c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              configure(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
              runOne(db, kExampleRow) &&
              sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok) {
        // Never over a file that appeared meanwhile; a folder without hard links gets the
        // rename, after one more look.
        ok = ::link(building.c_str(), path.c_str()) == 0;
        if (!ok && errno != EEXIST) {
            ok = ::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, path.c_str(),
                             RENAME_NOREPLACE) == 0;
        }
    }
    std::filesystem::remove(building, ec);
    return ok;
}

// The file as an "immutable" SQLite address: read without locks, journals or side files.
std::string immutableUri(const std::filesystem::path& path) {
    static const char* const hex = "0123456789abcdef";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// A SQLite file holding the table lx_sq, judged by its header and then by an immutable look,
// which creates and replays nothing (no journal, WAL or shared-memory file is touched).
bool looksLikeABookshelf(const std::filesystem::path& path) {
    const std::optional<std::string> head = [&]() -> std::optional<std::string> {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            return std::nullopt;
        }
        char bytes[16] = {};
        const size_t n = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        return std::string(bytes, n);
    }();
    if (!head || *head != std::string("SQLite format 3\0", 16)) {
        return false;
    }
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(immutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'lx_sq'",
                -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            ok = sqlite3_column_int(statement, 0) == 1;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return ok;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? Utf8ToGbk(reinterpret_cast<const char*>(text)) : std::string();
}

} // namespace

std::filesystem::path BookshelfPath() {
    return ProgramDirectory() / "data" / "lx_rdzw_bd.acc";
}

bool OpenBookshelf() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    if (s.db) {
        ++s.users;
        return true;
    }
    const std::filesystem::path path = BookshelfPath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // An empty file holds nothing to lose (a crash before anything was written).
    const bool empty = exists && std::filesystem::is_regular_file(path, ec) &&
                       std::filesystem::file_size(path, ec) == 0;
    if (!exists || empty) {
        if (empty) {
            std::filesystem::remove(path, ec);
        }
        if (!createBookshelf(path) && !std::filesystem::exists(path, ec)) {
            return false;
        }
    }
    // Nothing may touch a file before it proves to be a bookshelf: not even SQLite's
    // recovery of a journal lying beside it.
    if (!looksLikeABookshelf(path)) {
        return false;
    }
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE here: a file that vanished is not made anew behind our back.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // Another program (the command-line tool) may be writing: wait for it a while.
    sqlite3_busy_timeout(db, 5000);
    const int columns = columnCount(db);
    if (columns < 0 || !configure(db)) {
        sqlite3_close(db);
        return false;
    }
    if (columns == 13) {
        (void)runOne(db, MigrationSql());
    }
    s.hasSiteColumn = hasColumn(db, "zd");
    s.db = db;
    s.users = 1;
    return true;
}

void CloseBookshelf() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    if (s.users > 0 && --s.users > 0) {
        return; // another user still has it open
    }
    if (s.db) {
        sqlite3_close_v2(s.db);
        s.db = nullptr;
    }
}

bool BookshelfIsOpen() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    return s.db != nullptr;
}

bool ExecuteSql(std::string_view gbkStatement) {
    if (gbkStatement.empty()) {
        return false;
    }
    // A text that would not come back as written is not stored at all.
    const std::optional<std::string> utf8 = GbkToUtf8Exact(gbkStatement);
    if (!utf8) {
        return false;
    }
    Store& s = store();
    std::lock_guard guard(s.lock);
    return s.db && runOne(s.db, *utf8);
}

int CountBookmarks() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    if (!s.db) {
        return 0;
    }
    sqlite3_stmt* statement = nullptr;
    int count = 0;
    if (sqlite3_prepare_v2(s.db, "SELECT count(*) FROM lx_sq", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return count;
}

bool FindBookmark(std::string_view gbkCriteria) {
    if (gbkCriteria.empty()) {
        return false;
    }
    Store& s = store();
    std::lock_guard guard(s.lock);
    if (!s.db) {
        return false;
    }
    const std::optional<std::string> condition = GbkToUtf8Exact(gbkCriteria);
    if (!condition) {
        return false; // no stored title can hold what has no form in the file
    }
    const std::string sql = "SELECT 1 FROM lx_sq WHERE " + *condition + " LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(s.db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail) ==
            SQLITE_OK &&
        statement &&
        std::string_view(tail).find_first_not_of(" \t\r\n") == std::string_view::npos) {
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return found;
}

std::vector<BookmarkRecord> ReadBookmarks() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    std::vector<BookmarkRecord> rows;
    if (!s.db) {
        return rows;
    }
    // By name, and zd only where the table has it.
    const std::string sql = std::string("SELECT shuhao, name, zuozhe, lx_zt, lx_zx, lx_zxurl, "
                                        "lx_sq, lx_squrl, lx_sy, lx_ml") +
                            (s.hasSiteColumn ? ", zd" : "") + " FROM lx_sq ORDER BY id";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            BookmarkRecord r;
            r.shuhao = sqlite3_column_int64(statement, 0);
            r.name = columnText(statement, 1);
            r.zuozhe = columnText(statement, 2);
            r.lx_zt = columnText(statement, 3);
            r.lx_zx = columnText(statement, 4);
            r.lx_zxurl = columnText(statement, 5);
            r.lx_sq = columnText(statement, 6);
            r.lx_squrl = columnText(statement, 7);
            r.lx_sy = columnText(statement, 8);
            r.lx_ml = columnText(statement, 9);
            if (s.hasSiteColumn) {
                r.zd = columnText(statement, 10);
            }
            rows.push_back(std::move(r));
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

std::string MigrationSql() {
    return "alter table lx_sq add zd varchar(10)";
}

std::string InsertBookmarkSql(const NewBookmark& b) {
    if (!allDigits(b.bookNumber)) {
        return {};
    }
    return "insert into lx_sq  (shuhao,name,zuozhe,lx_zt,lx_zx,lx_zxurl,lx_sq,lx_squrl,lx_sy,"
           "lx_ml,zd) values (" +
           b.bookNumber + ",'" + inLiteral(BookmarkTitle(b.title)) + "','" + inLiteral(b.author) +
           "','" + inLiteral(b.status) + "','" + inLiteral(b.newestChapterTitle) + "','" +
           inLiteral(b.newestChapterUrl) + "','" + inLiteral(b.chapterTitle) + "','" +
           inLiteral(b.chapterUrl) + "','" + inLiteral(b.bookPageUrl) + "','" +
           inLiteral(b.directoryUrl) + "','" + inLiteral(b.site) + "') ";
}

std::string MoveBookmarkSql(std::string_view chapterTitle, std::string_view chapterUrl,
                            std::string_view site, std::string_view title) {
    return "update lx_sq set lx_sq='" + inLiteral(chapterTitle) + "',lx_squrl='" +
           inLiteral(chapterUrl) + "',zd='" + inLiteral(site) + "' where name='" +
           inLiteral(BookmarkTitle(title)) + "'";
}

namespace {
std::string bookDataSets(const BookData& d) {
    return "update lx_sq set shuhao=" + d.bookNumber + ",zuozhe='" + inLiteral(d.author) +
           "',lx_zt='" + inLiteral(d.status) + "',lx_zx='" + inLiteral(d.newestChapterTitle) +
           "',lx_zxurl='" + inLiteral(d.newestChapterUrl) + "',lx_sy='" + inLiteral(d.bookPageUrl) +
           "',lx_ml='" + inLiteral(d.directoryUrl);
}
} // namespace

std::string RefreshBookSql(const BookData& d, std::string_view title) {
    if (!allDigits(d.bookNumber)) {
        return {};
    }
    return bookDataSets(d) + "' where name='" + inLiteral(BookmarkTitle(title)) + "'";
}

std::string RefreshBookmarkSql(const BookData& d, std::string_view chapterTitle,
                               std::string_view chapterUrl, std::string_view site,
                               std::string_view title) {
    if (!allDigits(d.bookNumber)) {
        return {};
    }
    return bookDataSets(d) + "',lx_sq='" + inLiteral(chapterTitle) + "',lx_squrl='" +
           inLiteral(chapterUrl) + "',zd='" + inLiteral(site) + "' where name='" +
           inLiteral(BookmarkTitle(title)) + "'";
}

std::string DeleteBookmarkSql(std::string_view title) {
    return "delete from lx_sq where name='" + inLiteral(title) + "'";
}

std::string NameCriteria(std::string_view title) {
    return "name='" + inLiteral(BookmarkTitle(title)) + "'";
}

std::string BookNumberCriteria(std::string_view number) {
    const std::string n = trimBlanks(number);
    return allDigits(n) ? "shuhao=" + n : std::string();
}

std::string BookmarkTitle(std::string_view title) {
    return trimBlanks(title);
}

} // namespace lanxi
