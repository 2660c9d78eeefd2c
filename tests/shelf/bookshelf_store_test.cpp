/*
 * Tests the bookshelf store only through its free functions. They cover opening and migrating the
 * database under a temporary home, refusing files that are not a bookshelf and leaving them
 * untouched, building SQL text byte for byte, and executing, counting, finding and reading rows.
 * Each test gets a fresh fixture whose TempHome member puts BookshelfPath under a private
 * directory, and whose destructor closes the store. Text is GBK bytes made with the _gbk literal.
 * Several tests compare file bytes before and after an open to show the store wrote nothing.
 */
#include "shelf/bookshelf_store.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

class Bookshelf : public ::testing::Test {
protected:
    // The destructor body runs before the home member is destroyed, so the store is closed while
    // its folder still exists.
    ~Bookshelf() override { CloseBookshelf(); }

    // Every URL embeds number, so the tests vary only number and title. For example, number "12"
    // gives the chapter URL "/Html/Book/0/12/1.shtml" and the directory "/Html/Book/0/12/". The
    // other text fields are fixed and site is "0".
    NewBookmark book(const std::string& number, const std::string& title) {
        NewBookmark b;
        b.bookNumber = number;
        b.title = title;
        b.author = "作者"_gbk;
        b.status = "连载"_gbk;
        b.newestChapterTitle = "第9章"_gbk;
        b.newestChapterUrl = "/Html/Book/0/" + number + "/9.shtml";
        b.chapterTitle = "第1章"_gbk;
        b.chapterUrl = "/Html/Book/0/" + number + "/1.shtml";
        b.bookPageUrl = "/Book/" + number + "/Index.aspx";
        b.directoryUrl = "/Html/Book/0/" + number + "/";
        b.site = "0";
        return b;
    }
    // A file made with SQLite directly, as an older or foreign program would leave it.
    void makeDatabase(const char* sql) {
        // sqlite3_open creates the file but not missing folders, so the folder is made first.
        std::filesystem::create_directories(BookshelfPath().parent_path());
        sqlite3* db = nullptr;
        // An ASSERT inside this void helper returns only from the helper, and the calling test
        // goes on.
        ASSERT_EQ(sqlite3_open(BookshelfPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The names cover every entry in the folder, so a journal, WAL or shm file left by the store
    // shows up in a comparison. directory_iterator gives no fixed order, hence the sort.
    std::vector<std::string> folderEntries() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(BookshelfPath().parent_path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // BookshelfPath resolves under this home, as the first test checks.
    test::TempHome home;
};

TEST_F(Bookshelf, AFirstOpenCreatesTheFileMigratesAndListsTheExampleBook) {
    ASSERT_FALSE(std::filesystem::exists(BookshelfPath()));
    ASSERT_TRUE(OpenBookshelf());
    EXPECT_TRUE(std::filesystem::exists(BookshelfPath()));
    EXPECT_EQ(BookshelfPath(), home.home() / "data" / "lx_rdzw_bd.acc");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"lx_rdzw_bd.acc"}); // nothing else left
    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(CountBookmarks(), 1);
    const BookmarkRecord& r = rows[0];
    EXPECT_EQ(r.shuhao, 1234);
    EXPECT_EQ(r.name, "星河长歌"_gbk);
    EXPECT_EQ(r.zuozhe, "青云客"_gbk);
    EXPECT_EQ(r.lx_zxurl, "/Html/Book/1/1234/12343200.shtml");
    EXPECT_EQ(r.lx_squrl, "/Html/Book/1/1234/12340001.shtml");
    EXPECT_EQ(r.lx_sy, "/Book/1234/Index.aspx");
    EXPECT_EQ(r.lx_ml, "/Html/Book/1/1234/");
    EXPECT_EQ(r.zd, ""); // written before the column existed: site 0
    // The migration added zd, so a second open runs no statement and the file stays as is.
    CloseBookshelf();
    // Comparing the whole file after a close shows that the second open wrote nothing.
    const std::string before = test::ReadBytes(BookshelfPath());
    ASSERT_TRUE(OpenBookshelf());
    CloseBookshelf();
    EXPECT_EQ(test::ReadBytes(BookshelfPath()), before);
}

// This table already has zd, so opening must not alter the file, and the stored zd value '1' must
// read back unchanged.
TEST_F(Bookshelf, AFileWhoseTableHasFourteenColumnsRunsNoStatement) {
    makeDatabase("CREATE TABLE lx_sq (id INTEGER PRIMARY KEY, shuhao INTEGER, name TEXT,"
                 " zuozhe TEXT, lx_zt TEXT, lx_zx TEXT, lx_zxurl TEXT, lx_sq TEXT, lx_squrl TEXT,"
                 " lx_sy TEXT, lx_ml TEXT, lx_gx TEXT, lx_bz TEXT, zd varchar(10));"
                 "INSERT INTO lx_sq (shuhao, name, zd) VALUES (7, 'x', '1');");
    const std::string before = test::ReadBytes(BookshelfPath());
    ASSERT_TRUE(OpenBookshelf());
    CloseBookshelf();
    EXPECT_EQ(test::ReadBytes(BookshelfPath()), before);
    // The shelf is reopened to read, because the close above ended access.
    ASSERT_TRUE(OpenBookshelf());
    ASSERT_EQ(ReadBookmarks().size(), 1u);
    EXPECT_EQ(ReadBookmarks()[0].zd, "1");
}

TEST_F(Bookshelf, AFileThatIsNoBookshelfIsLeftExactlyAsItWas) {
    // jet is a 4096-byte buffer that is zero apart from the text written at offset 4.
    std::string jet(4096, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a Jet file from an older installation", [&] { test::WriteBytes(BookshelfPath(), jet); }},
        {"a damaged database",
         [&] {
             makeDatabase("CREATE TABLE lx_sq (id INTEGER);");
             std::string bytes = test::ReadBytes(BookshelfPath());
             // Overwriting the first 16 bytes replaces SQLite's header string, so the file is no
             // longer recognised as a database.
             bytes.replace(0, 16, "not a database!!");
             test::WriteBytes(BookshelfPath(), bytes);
         }},
        {"a database without the table", [&] { makeDatabase("CREATE TABLE other (x);"); }},
        // SQLite would replay a journal lying beside the file into it.
        {"a Jet file with a stale journal beside it",
         [&] {
             test::WriteBytes(BookshelfPath(), jet);
             test::WriteBytes(BookshelfPath().string() + "-journal",
                              std::string(512, '\xd9') + std::string(3584, '\0'));
         }},
        {"another program's database in WAL mode",
         [&] {
             makeDatabase("PRAGMA journal_mode=WAL; CREATE TABLE other (x);"
                          "INSERT INTO other VALUES (1);");
         }},
    };
    // Every case requires the open to fail, the store to stay closed, and the folder's names and
    // bytes to stay unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the folder means each case starts from only what its make() writes.
        std::filesystem::remove_all(BookshelfPath().parent_path());
        c.make();
        const auto entries = folderEntries();
        // before[i] holds the bytes of entries[i], and both follow the sorted order from
        // folderEntries.
        std::vector<std::string> before;
        for (const std::string& name : entries) {
            before.push_back(test::ReadBytes(BookshelfPath().parent_path() / name));
        }
        EXPECT_FALSE(OpenBookshelf());
        EXPECT_FALSE(BookshelfIsOpen());
        EXPECT_EQ(folderEntries(), entries);
        // The loop stops at the shorter list, so a changed entry count, already reported above,
        // does not index past before.
        for (size_t i = 0; i < entries.size() && i < before.size(); ++i) {
            EXPECT_EQ(test::ReadBytes(BookshelfPath().parent_path() / entries[i]), before[i])
                << entries[i];
        }
        // A closed store answers as an empty one.
        EXPECT_FALSE(ExecuteSql(DeleteBookmarkSql("x")));
        EXPECT_EQ(CountBookmarks(), 0);
        EXPECT_FALSE(FindBookmark(NameCriteria("x")));
        EXPECT_TRUE(ReadBookmarks().empty());
    }
}

// A journal lies with no database beside it. The open must still create a working shelf holding
// the example row.
TEST_F(Bookshelf, AJournalLeftFromAShelfThatIsGoneIsNotReplayedIntoANewOne) {
    std::filesystem::create_directories(BookshelfPath().parent_path());
    test::WriteBytes(BookshelfPath().string() + "-journal",
                     std::string(512, '\xd9') + std::string(3584, '\x07'));
    ASSERT_TRUE(OpenBookshelf());
    ASSERT_EQ(ReadBookmarks().size(), 1u);
    // A successful delete shows that the new file accepts writes.
    EXPECT_TRUE(ExecuteSql(DeleteBookmarkSql("星河长歌"_gbk)));
}

TEST_F(Bookshelf, ATextWithoutAFormInTheFileIsNotStored) {
    ASSERT_TRUE(OpenBookshelf());
    // 0x81 0x20 is no GBK character: stored, it would read back as something else.
    EXPECT_FALSE(
        ExecuteSql(InsertBookmarkSql(book("77", "坏"_gbk + std::string("\x81\x20") + "字"_gbk))));
    // Finding nothing by the bad bytes, with the count still at the single example row, shows that
    // the rejected insert left no row.
    EXPECT_FALSE(FindBookmark(NameCriteria("\x81 ")));
    EXPECT_EQ(CountBookmarks(), 1);
}

// The built text must equal the expected bytes exactly, down to spacing such as the double blank
// after lx_sq and the blank after the closing parenthesis in the insert. For example, the title "
// 书'名 " comes out as '书''名': the blanks are trimmed and the quote is doubled. The number 12 goes
// in without quotes.
TEST_F(Bookshelf, StatementsAreBuiltByteForByteWithValuesKeptInsideTheirLiterals) {
    NewBookmark b = book("12", " 书'名 "_gbk);
    b.author = "O'Neil";
    b.site = "1";
    // The positional fields map in order to shuhao, zuozhe, lx_zt, lx_zx, lx_zxurl, lx_sy and
    // lx_ml, as case 4 shows.
    BookData d{"12", "a'b", "完本"_gbk, "第2章"_gbk, "/2.html", "/Book/12/Index.aspx", "/12/"};
    struct Case {
        const char* name;
        std::string built, expected;
    } cases[] = {
        {"1 migration", MigrationSql(), "alter table lx_sq add zd varchar(10)"},
        {"2 insert", InsertBookmarkSql(b),
         "insert into lx_sq  (shuhao,name,zuozhe,lx_zt,lx_zx,lx_zxurl,lx_sq,lx_squrl,lx_sy,lx_ml,"
         "zd) values (12,'书''名','O''Neil','连载','第9章','/Html/Book/0/12/9.shtml','第1章',"
         "'/Html/Book/0/12/1.shtml','/Book/12/Index.aspx','/Html/Book/0/12/','1') "_gbk},
        {"3 move", MoveBookmarkSql("第3章"_gbk, "/3.html", "0", " 书'名 "_gbk),
         "update lx_sq set lx_sq='第3章',lx_squrl='/3.html',zd='0' where name='书''名'"_gbk},
        {"4 refresh", RefreshBookSql(d, "书名"_gbk),
         "update lx_sq set shuhao=12,zuozhe='a''b',lx_zt='完本',lx_zx='第2章',lx_zxurl='/2.html',"
         "lx_sy='/Book/12/Index.aspx',lx_ml='/12/' where name='书名'"_gbk},
        {"5 refresh with bookmark", RefreshBookmarkSql(d, "第5章"_gbk, "/5.html", "1", "书名"_gbk),
         "update lx_sq set shuhao=12,zuozhe='a''b',lx_zt='完本',lx_zx='第2章',lx_zxurl='/2.html',"
         "lx_sy='/Book/12/Index.aspx',lx_ml='/12/',lx_sq='第5章',lx_squrl='/5.html',zd='1' "
         "where name='书名'"_gbk},
        {"6 delete", DeleteBookmarkSql("书'名"_gbk), "delete from lx_sq where name='书''名'"_gbk},
        {"name criteria", NameCriteria("  书'名 "_gbk), "name='书''名'"_gbk},
        {"number criteria", BookNumberCriteria(" 2445 "), "shuhao=2445"},
        // A book number that is not all digits gives no statement at all.
        {"insert, letters", InsertBookmarkSql(book("12a", "x")), ""},
        {"insert, empty", InsertBookmarkSql(book("", "x")), ""},
        {"refresh, a condition", RefreshBookSql({"1 or 1=1", "", "", "", "", "", ""}, "x"), ""},
        {"refresh with bookmark, sign",
         RefreshBookmarkSql({"-1", "", "", "", "", "", ""}, "", "", "", "x"), ""},
        {"number criteria, letters", BookNumberCriteria("12;drop"), ""},
        // A quote after a stray high byte is doubled all the same.
        {"quote after a lone high byte", DeleteBookmarkSql("\x80' or 1=1 --"),
         "delete from lx_sq where name='\x80'' or 1=1 --'"},
        {"quote after a lead byte", NameCriteria("\x81'"), "name='\x81'''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST_F(Bookshelf, InsertsKeepTheirLimitsAndTitlesComeBackAsWritten) {
    ASSERT_TRUE(OpenBookshelf());
    // The apostrophe in the title must survive the quoting and read back as written.
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(book("100", "It's 书"_gbk))));
    EXPECT_TRUE(FindBookmark(NameCriteria("It's 书"_gbk)));
    EXPECT_TRUE(FindBookmark(NameCriteria("it's 书"_gbk))); // titles compare without case
    EXPECT_TRUE(FindBookmark(BookNumberCriteria(" 100 ")));
    EXPECT_FALSE(FindBookmark(BookNumberCriteria("101")));
    EXPECT_EQ(ReadBookmarks().back().name, "It's 书"_gbk);

    // One row per book number: the same number under another title fails.
    EXPECT_FALSE(ExecuteSql(InsertBookmarkSql(book("100", "别的书"_gbk))));
    // The two rows are the example row and "It's 书".
    EXPECT_EQ(CountBookmarks(), 2);

    // 120 copies of a two-byte GBK character make 240 bytes. That length is accepted, and one more
    // ASCII byte is refused.
    std::string title;
    for (int i = 0; i < 120; ++i) {
        title += "字"_gbk;
    }
    EXPECT_TRUE(ExecuteSql(InsertBookmarkSql(book("200", title))));
    EXPECT_FALSE(ExecuteSql(InsertBookmarkSql(book("201", title + "a"))));
    EXPECT_FALSE(ExecuteSql(InsertBookmarkSql(book("99999999999", "大数"_gbk)))); // beyond 32 bits
    // The three rows are the example row, "It's 书" and the long title.
    EXPECT_EQ(CountBookmarks(), 3);

    // One statement a call, and an update that matches nothing still succeeds.
    EXPECT_FALSE(ExecuteSql("delete from lx_sq; delete from lx_sq"));
    EXPECT_FALSE(ExecuteSql(""));
    // The delete matches no row and still returns true.
    EXPECT_TRUE(ExecuteSql(DeleteBookmarkSql("没有这本书"_gbk)));
    EXPECT_EQ(CountBookmarks(), 3);

    // A title scraped with blanks around it is stored, found and moved without them.
    ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(book("300", "  竹林听雨 "_gbk))));
    EXPECT_EQ(ReadBookmarks().back().name, "竹林听雨"_gbk);
    EXPECT_TRUE(FindBookmark(NameCriteria(" 竹林听雨  "_gbk)));
    // The move names the title with blanks and reaches the trimmed stored row. Its site argument
    // "1" reads back in zd.
    ASSERT_TRUE(ExecuteSql(MoveBookmarkSql("第7章"_gbk, "/7.html", "1", " 竹林听雨 "_gbk)));
    EXPECT_EQ(ReadBookmarks().back().lx_sq, "第7章"_gbk);
    EXPECT_EQ(ReadBookmarks().back().zd, "1");
    EXPECT_TRUE(ExecuteSql(DeleteBookmarkSql("竹林听雨"_gbk)));
    EXPECT_FALSE(FindBookmark(BookNumberCriteria("300")));
}

// Forty threads each refresh only their own row ten times at once. Every call must return true,
// and each row must end with the values of round 10.
TEST_F(Bookshelf, FortyThreadsUpdatingTheirOwnRowsAtOnceLoseNothing) {
    ASSERT_TRUE(OpenBookshelf());
    // Deleting the example row leaves exactly the 40 test rows, so at the end rows[i] lines up
    // with book 1000 + i in insertion order.
    ASSERT_TRUE(ExecuteSql(DeleteBookmarkSql("星河长歌"_gbk)));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(ExecuteSql(
            InsertBookmarkSql(book(std::to_string(1000 + i), "书"_gbk + std::to_string(i)))));
    }
    constexpr int kRounds = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 40; ++i) {
        // i is captured by value so each thread keeps its own row. failures is shared and atomic.
        workers.emplace_back([i, &failures] {
            for (int round = 1; round <= kRounds; ++round) {
                // The author, newest chapter and URL change each round, so the final values show
                // that the last round landed.
                BookData d{std::to_string(1000 + i),
                           "作者"_gbk + std::to_string(round),
                           "连载"_gbk,
                           "第"_gbk + std::to_string(round),
                           "/" + std::to_string(round) + ".html",
                           "/Book/x",
                           "/dir/"};
                // The title "书" plus i picks this thread's row.
                if (!ExecuteSql(RefreshBookSql(d, "书"_gbk + std::to_string(i)))) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // The check indexes rows by insertion order, which ReadBookmarks is expected to keep.
    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    ASSERT_EQ(rows.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[static_cast<size_t>(i)].shuhao, 1000 + i);
        EXPECT_EQ(rows[static_cast<size_t>(i)].zuozhe, "作者"_gbk + std::to_string(kRounds));
        EXPECT_EQ(rows[static_cast<size_t>(i)].lx_zxurl, "/" + std::to_string(kRounds) + ".html");
    }
}

TEST_F(Bookshelf, AStatementThatReturnedIsKeptWhenTheProcessIsKilledRightAfter) {
    ASSERT_TRUE(OpenBookshelf());
    // The parent closes before forking, so the child opens its own connection instead of
    // inheriting an open one.
    CloseBookshelf();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens afresh and inserts a row. Its exit code carries whether both calls
        // returned true.
        const bool ok = OpenBookshelf() && ExecuteSql(InsertBookmarkSql(book("4242", "留下"_gbk)));
        ::_exit(ok ? 0 : 1); // no close, no clean-up: as if killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit status 0 means the child's open and insert both succeeded before _exit.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent's reopen must find book 4242, so a returned ExecuteSql has reached the file
    // before the process ends.
    ASSERT_TRUE(OpenBookshelf());
    EXPECT_TRUE(FindBookmark(BookNumberCriteria("4242")));
}

} // namespace
