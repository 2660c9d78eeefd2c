/*
 * Drives the built lanxi command-line tool end to end and checks its exit code, standard output
 * and standard error. Each test shells out through the fixture's run helper, with --home and
 * --config pointed at a fresh TempHome so no two tests share files. LanxiToolOnline adds a demo
 * web server on a free port and rewrites the rule files to that port. LanxiToolUpdate adds a
 * signed demo update archive with its key files, and LanxiToolUtf8Site repoints both rule files at
 * UTF-8 sites. Across the cases, exit code 0 is an answer, 1 a failed read, fetch or check, and 2
 * a usage error. A few tests call the library directly to seed or inspect state between runs.
 */
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "rules/site_rules.h"
#include "shelf/bookshelf_store.h"
#include "support/demo_rules.h"
#include "support/temp_home.h"
#include "support/zip_builder.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/demo_archive.h"
#include "tools/demo_site/demo_site.h"
#include "update/update_signature.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lanxi;
using namespace lanxi::literals;
using namespace lanxi::literals;

namespace {

// Outcome of one tool run; exitCode stays -1 when the child did not exit normally, for example
// when a signal killed it.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so every other byte reaches the tool unchanged; for example it's becomes
// 'it'\''s'.
std::string quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Base fixture for tests that need no network: a private home and config folder plus helpers to
// run the tool and to write GBK input files.
class LanxiTool : public ::testing::Test {
protected:
    test::TempHome home;

    // Builds one shell command from the tool's path, the fixture's --home and --config, then the
    // quoted arguments, so the tool never touches the user's real folders. popen captures only
    // standard output, so standard error goes to a file and is read back after the child ends.
    RunResult run(const std::vector<std::string>& args) {
        std::string cmd = quote(LANXI_TOOL) + " --home " + quote(home.home().string()) +
                          " --config " + quote(home.config().string());
        for (const std::string& a : args) {
            cmd += " " + quote(a);
        }
        // One file per fixture; each run's 2> truncates it, so r.err holds only this run's
        // messages.
        const std::filesystem::path errFile = home.root() / "stderr.txt";
        cmd += " 2>" + quote(errFile.string());
        RunResult r;
        FILE* pipe = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        // Drains the pipe to end of file before pclose, so a child writing a lot of output never
        // stalls on a full pipe.
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
            r.out.append(buf, n);
        }
        int status = pclose(pipe);
        // pclose returns a wait status, not the exit code; it is decoded only when the child
        // exited normally.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after pclose, once the child has finished writing the file.
        r.err = test::ReadBytes(errFile);
        return r;
    }

    // Turns the UTF-8 literal from the test source into GBK bytes, the form the tool expects in
    // local files, and returns the path to pass on the command line.
    std::string writeGbkFile(const std::string& name, const std::string& utf8) {
        std::filesystem::path p = home.root() / name;
        test::WriteBytes(p, Utf8ToGbk(utf8));
        return p.string();
    }
};

// Without --site the tool reads site 0's rule file; --default supplies the value printed when the
// key is absent. The first rule call writes site 1's file from DefaultRuleText(1), which the byte
// comparison below checks.
TEST_F(LanxiTool, RulePrintsTheValueOfEitherSite) {
    RunResult r = run({"rule", "书籍内容", "章节书名", "--site", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "<title>(.*?)-(.*?)最新章节-看书站</title>\n");
    EXPECT_EQ(test::ReadBytes(home.home() / "data" / "kanshuzhan_gz.txt"), DefaultRuleText(1));

    EXPECT_EQ(run({"rule", "普通信息", "网站地址"}).out, "http://rdzw.localhost:8733/\n");
    EXPECT_EQ(run({"rule", "普通信息", "没有", "--default", "默认值"}).out, "默认值\n");
}

// filter-list shows or replaces the HTML value under 普通信息 in a site's rule file; the checks below
// show that a replacement touches only that one line.
TEST_F(LanxiTool, FilterListShowsAndStoresASitesList) {
    const std::filesystem::path file = home.home() / "data" / "kanshuzhan_gz.txt";
    RunResult shown = run({"filter-list", "--site", "1", "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const std::string before = test::ReadBytes(file);
    // Before any --set the JSON report carries "saved": false.
    EXPECT_NE(shown.out.find("\"saved\": false"), std::string::npos) << shown.out;

    // The stored value contains a newline; the next two checks show it was written as the #换行
    // token, keeping the INI value on one line.
    RunResult stored = run({"filter-list", "--site", "1", "--set", "广告%&\n|&nbsp;%& "});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.out.find("广告%&#换行|&nbsp;%& "), std::string::npos) << stored.out;
    EXPECT_EQ(GbkToUtf8(IniRead(file, "普通信息"_gbk, "HTML", "")), "广告%&#换行|&nbsp;%& ");
    // Only the list's line changed.
    const std::string after = test::ReadBytes(file);
    // Start of the HTML= line: the index of its preceding CRLF plus 2.
    const size_t line = before.find("\r\nHTML=") + 2;
    // If find failed, npos + 2 wraps round to 1 in size_t, so comparing with npos + 2 catches a
    // missing line.
    ASSERT_NE(line, std::string::npos + 2);
    // Bytes before the line and everything from the line's closing CRLF on must match the old
    // file, so other keys and the CRLF endings survive the write.
    EXPECT_EQ(after.substr(0, line), before.substr(0, line));
    EXPECT_EQ(after.substr(after.find("\r\n", line)), before.substr(before.find("\r\n", line)));

    // Characters beyond GBK are kept; only bytes that are not UTF-8 are refused.
    RunResult emoji = run({"filter-list", "--site", "1", "--set", "😀%&𠀀"});
    ASSERT_EQ(emoji.exitCode, 0) << emoji.err;
    EXPECT_EQ(GbkToUtf8(IniRead(file, "普通信息"_gbk, "HTML", "")), "😀%&𠀀");
    EXPECT_NE(run({"filter-list", "--site", "1"}).out.find("😀%&𠀀"), std::string::npos);
    // Without --site this targets site 0; the byte 0xFF cannot occur in UTF-8, so the value is
    // refused with exit 1.
    RunResult refused = run({"filter-list", "--set", "a\xFF"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("not valid UTF-8"), std::string::npos);
    // Plain output prints a header, a blank line, then the list; the part after the first blank
    // line must equal site 0's default value, which site 1's edits left alone.
    RunResult site0 = run({"filter-list"});
    EXPECT_EQ(site0.out.substr(site0.out.find("\n\n") + 2),
              GbkToUtf8(IniReadText(DefaultRuleText(0), "普通信息"_gbk, "HTML", "")) + "\n");
}

// cut prints what lies between the first start marker and the end marker, both excluded; filter
// turns <br /> into CRLF and the text after 第二段 comes out as two spaces, while the <title> and
// opening div stay in.
TEST_F(LanxiTool, CutAndFilterWorkOnGbkFiles) {
    std::string page = writeGbkFile(
        "page.html", "<title>书</title><div id=\"BookText\">第一段<br />第二段&nbsp;</div>");
    RunResult cut = run({"cut", page, "<div id=\"BookText\">", "</div>"});
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_EQ(cut.out, "第一段<br />第二段&nbsp;");
    RunResult filtered = run({"filter", page});
    EXPECT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(filtered.out, "<title>书</title><div id=\"BookText\">第一段\r\n第二段  ");

    // After "--" every word is a marker, even one that looks like an option.
    std::string comment = writeGbkFile("comment.html", "<!--x--> --home=1;");
    // The markers <!-- and --> follow --, so they are taken as markers and x is cut out.
    EXPECT_EQ(run({"cut", comment, "--", "<!--", "-->"}).out, "x");
    // Here -- comes before the file, so --home= is a marker and not a home override; the text
    // between it and ; is 1.
    EXPECT_EQ(run({"cut", "--", comment, "--home=", ";"}).out, "1");
}

// Plain output gives one line per match with the capture groups joined by tabs and the whole match
// left out; JSON gives arrays whose first element is the whole match.
TEST_F(LanxiTool, MatchPrintsGroupsAsLinesOrJson) {
    std::string page = writeGbkFile(
        "dir.html", "<li><a href=\"1.html\">第一章</a></li><li><a href=\"2.html\">第二章</a></li>");
    // The lazy (.*?) groups stop at the first following quote and the first following </a>, so
    // each list item is its own match.
    RunResult plain = run({"match", "<li><a href=\"(.*?)\">(.*?)</a></li>", page});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "1.html\t第一章\n2.html\t第二章\n");

    // Expected text is nlohmann's dump with two-space indent, so the layout is fixed byte for
    // byte.
    RunResult json = run({"match", "<a href=\"(.*?)\">", page, "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, "[\n  [\n    \"<a href=\\\"1.html\\\">\",\n    \"1.html\"\n  ],\n"
                        "  [\n    \"<a href=\\\"2.html\\\">\",\n    \"2.html\"\n  ]\n]\n");
}

// Table of mistakes; code 2 for malformed command lines, 1 for a missing file or a pattern that
// fails to compile. Every case must also leave standard output empty.
TEST_F(LanxiTool, BadInputGivesAClearMessageAndANonZeroCode) {
    // An existing, readable empty file, so that the pattern or option error is the one reported
    // rather than a read failure.
    const std::string empty = writeGbkFile("empty.txt", "");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{}, 2, "usage:"},
        {{"frobnicate"}, 2, "unknown command: frobnicate"},
        {{"rule", "only-section"}, 2, "rule needs SECTION and KEY"},
        {{"rule", "a", "b", "--site", "x"}, 2, "--site needs 0 or 1, not: x"},
        {{"chapter", "http://x/", "--site", "5"}, 2, "--site needs 0 or 1, not: 5"},
        {{"rule", "a", "b", "--site"}, 2, "option --site needs a value"},
        {{"cut", "/no/such/file", "a", "b"}, 1, "cannot read file: /no/such/file"},
        {{"match", "(unclosed", empty}, 1, "the pattern does not compile"},
        {{"match", "a", empty, "--bogus"}, 2, "unknown option --bogus"},
        {{"cut", home.root().string(), "a", "b"}, 1, "cannot read file"}, // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("expecting " + c.message);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace

namespace {

// The network subcommands against the demo sites on a free port.
class LanxiToolOnline : public LanxiTool {
protected:
    // Port 0 lets the server take any free port; the rule files are then rewritten to that port
    // before any test runs the tool.
    void SetUp() override {
        ASSERT_TRUE(site.start(0));
        test::PointRulesAtPort(site.port());
    }
    // Builds an address on the demo server; host names such as rdzw.localhost pick which demo site
    // answers.
    std::string url(const std::string& host, const std::string& path) {
        return "http://" + host + ":" + std::to_string(site.port()) + path;
    }
    // Runs the tool and parses its output as JSON; a nonzero exit is recorded as a failure, and
    // output that is not JSON makes parse throw, which fails the test.
    nlohmann::json runJson(const std::vector<std::string>& args) {
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    // Declared in the derived class, so it is built after the base's home and destroyed before it.
    demo::DemoSite site;
};

// With --utf8 the chapter comes out as UTF-8 and can be searched for the book title directly.
TEST_F(LanxiToolOnline, FetchPrintsAChapterPageTheChapterRuleMatches) {
    const std::string chapter = url("rdzw.localhost", "/Html/Book/1/1234/12340001.shtml");
    RunResult utf8 = run({"fetch", "--utf8", chapter});
    EXPECT_EQ(utf8.exitCode, 0) << utf8.err;
    EXPECT_NE(utf8.out.find("星河长歌"), std::string::npos);

    // Without --utf8 the page's own bytes are kept; saving them and matching site 0's 章节书名 rule
    // against the file checks that the stored rule fits what the server sends.
    RunResult raw = run({"fetch", chapter});
    test::WriteBytes(home.root() / "chapter.html", raw.out);
    RunResult titles = run({"match", GbkToUtf8(ReadRule("书籍内容"_gbk, "章节书名"_gbk, "", 0)),
                            (home.root() / "chapter.html").string()});
    EXPECT_EQ(titles.exitCode, 0) << titles.err;
    // rfind with start 0 finds only a match at the very beginning, so this means the output starts
    // with the title.
    EXPECT_EQ(titles.out.rfind("星河长歌", 0), 0u) << titles.out;
}

// A 500 reply still exits 0 because a page arrived; --show-headers puts the status line first, and
// the body ends the output.
TEST_F(LanxiToolOnline, FetchShowsHeadersAndReportsFailures) {
    RunResult error = run({"fetch", "--show-headers", url("rdzw.localhost", "/test/status500")});
    EXPECT_EQ(error.exitCode, 0) << error.err;
    EXPECT_EQ(error.out.rfind("HTTP/1.1 500", 0), 0u);
    // server error page is 17 characters, hence the last 17 bytes.
    EXPECT_EQ(error.out.substr(error.out.size() - 17), "server error page");

    // The echo page returns the request as received; the body a=1 is 3 bytes, so Content-Length: 3
    // must appear.
    RunResult posted = run({"fetch", "--method", "POST", "--data", "a=1", "--header", "X-One: 1",
                            url("rdzw.localhost", "/test/echo")});
    EXPECT_NE(posted.out.find("X-One: 1"), std::string::npos);
    EXPECT_NE(posted.out.find("Content-Length: 3"), std::string::npos);

    // Each failure names its cause in parentheses and exits 1; port 1 is closed here, and a
    // .invalid host never resolves. Bad or missing arguments exit 2.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"closed port",
         {"fetch", "http://127.0.0.1:1/"},
         1,
         "lanxi fetch: the request failed (connection refused): http://127.0.0.1:1/\n"},
        {"unknown host",
         {"fetch", "http://no-such-host.invalid/"},
         1,
         "the request failed (host not found)"},
        {"bad method",
         {"fetch", "--method", "PUT", url("rdzw.localhost", "/test/echo")},
         1,
         "the request failed (a method other than GET or POST)"},
        {"silent server",
         {"fetch", "--timeout", "1", url("rdzw.localhost", "/test/silent")},
         1,
         "the request failed (timed out)"},
        {"oversized body",
         {"fetch", url("rdzw.localhost", "/test/oversized?mb=65")},
         1,
         "the request failed (a body over 64 MiB)"},
        {"redirect loop",
         {"fetch", url("rdzw.localhost", "/test/redirect?n=11")},
         1,
         "the request failed (more than 10 redirects)"},
        {"bad time-out",
         {"fetch", "--timeout", "soon", url("rdzw.localhost", "/")},
         2,
         "--timeout needs"},
        {"no address", {"fetch"}, 2, "fetch needs URL"},
    };
    // Every case must leave standard output empty, so partial output never reaches a caller.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A chapter or directory page that never arrived exits 1 even with --json, and the message ends
// with the address that was tried.
TEST_F(LanxiToolOnline, AChapterOrDirectoryWhosePageNeverCameIsAnInputError) {
    const std::string oversized = url("rdzw.localhost", "/test/oversized?mb=65");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"chapter, closed port",
         {"chapter", "http://127.0.0.1:1/Html/Book/1/1234/12340001.shtml"},
         "lanxi chapter: the fetch failed (connection refused): "
         "http://127.0.0.1:1/Html/Book/1/1234/12340001.shtml\n"},
        {"chapter as JSON, closed port",
         {"chapter", "http://127.0.0.1:1/Html/Book/1/1234/12340001.shtml", "--json"},
         "lanxi chapter: the fetch failed (connection refused)"},
        {"chapter, unknown host",
         {"chapter", "http://no-such-host.invalid/a.html", "--site", "1"},
         "lanxi chapter: the fetch failed (host not found): http://no-such-host.invalid/a.html"},
        {"chapter, oversized page",
         {"chapter", oversized},
         "lanxi chapter: the fetch failed (a body over 64 MiB): " + oversized},
        {"directory, closed port",
         {"directory", "http://127.0.0.1:1/files/article/html/0/96/", "--site", "1", "--json"},
         "lanxi directory: the fetch failed (connection refused): "
         "http://127.0.0.1:1/files/article/html/0/96/\n"},
        {"site 0 directory, closed port",
         {"directory", "http://127.0.0.1:1/Html/Book/0/789/7890003.shtml"},
         "lanxi directory: the fetch failed (connection refused): "
         "http://127.0.0.1:1/Html/Book/0/789/index.shtml\n"},
    };
    // The last case asked for a site 0 chapter's directory; its message names the index.shtml in
    // the same folder, the page actually fetched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // A page that came but does not match the markers is an answer, not an error.
    RunResult unmatched =
        run({"directory", url("rdzw.localhost", "/test/status500"), "--site", "1", "--json"});
    EXPECT_EQ(unmatched.exitCode, 0) << unmatched.err;
    EXPECT_EQ(nlohmann::json::parse(unmatched.out)["entries"].size(), 0u);
}

// Chapter 1 of book 4321 has no previous address; its next address is the following chapter in
// full.
TEST_F(LanxiToolOnline, ChapterReportsWhatTheReaderWouldShow) {
    nlohmann::json first =
        runJson({"chapter", url("kanshuzhan.localhost", "/files/article/html/4/4321/43210001.html"),
                 "--site", "1", "--json"});
    EXPECT_EQ(first["title"], "雪夜归人");
    EXPECT_EQ(first["bookId"], "4321");
    EXPECT_EQ(first["ok"], true);
    EXPECT_EQ(first["isFirst"], true);
    EXPECT_EQ(first["isLast"], false);
    EXPECT_EQ(first["prevUrl"], "");
    EXPECT_EQ(first["nextUrl"],
              url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html"));

    // A bare path with --site 1 is resolved against site 1's host, as the address field shows;
    // chapter 15 is the last, so nextUrl is empty.
    nlohmann::json last =
        runJson({"chapter", "/files/article/html/4/4321/43210015.html", "--site", "1", "--json"});
    EXPECT_EQ(last["address"],
              url("kanshuzhan.localhost", "/files/article/html/4/4321/43210015.html"));
    EXPECT_EQ(last["isLast"], true);
    EXPECT_EQ(last["nextUrl"], "");

    // An image chapter's content holds the picture address made absolute, with the quote before
    // it, under /chapterpic/.
    nlohmann::json image =
        runJson({"chapter", url("kanshuzhan.localhost", "/files/article/html/6/6789/67890002.html"),
                 "--site", "1", "--json"});
    EXPECT_EQ(image["isImage"], true);
    EXPECT_NE(image["content"].get<std::string>().find("\"" +
                                                       url("kanshuzhan.localhost", "/chapterpic/")),
              std::string::npos);

    // A page the server does not have still exits 0, through runJson, but reports ok as false.
    nlohmann::json failed =
        runJson({"chapter", url("rdzw.localhost", "/no/such/page.shtml"), "--json"});
    EXPECT_EQ(failed["ok"], false);
}

// The template puts <%id%> where an entry's number goes; entry numbers such as 960001 fill it to
// give each chapter's address.
TEST_F(LanxiToolOnline, DirectoryListsEntriesWithTheirAddresses) {
    nlohmann::json d =
        runJson({"directory", url("kanshuzhan.localhost", "/files/article/html/0/96/"), "--site",
                 "1", "--json"});
    EXPECT_EQ(d["bookId"], "96");
    EXPECT_EQ(d["template"], url("kanshuzhan.localhost", "/files/article/html/0/96/<%id%>.html"));
    ASSERT_EQ(d["entries"].size(), 5u);
    EXPECT_EQ(d["entries"][0]["number"], 960001);
    EXPECT_EQ(d["entries"][0]["url"],
              url("kanshuzhan.localhost", "/files/article/html/0/96/960001.html"));

    // Site 0 reads the index beside any chapter address.
    nlohmann::json r = runJson({"directory", "/Html/Book/0/789/7890003.shtml", "--json"});
    EXPECT_EQ(r["address"], url("rdzw.localhost", "//Html/Book/0/789/index.shtml"));
    EXPECT_EQ(r["entries"].size(), 6u);

    // Plain output puts each entry on its own line starting with its number and a tab.
    RunResult plain =
        run({"directory", url("kanshuzhan.localhost", "/files/article/html/0/96/"), "--site", "1"});
    EXPECT_NE(plain.out.find("\n960005\t"), std::string::npos) << plain.out;
}

// ordered_json keeps keys in output order, so names lists them as the tool wrote them. The
// expected values come from the same demo catalogue the server renders.
TEST_F(LanxiToolOnline, BookPrintsEveryFieldOfTheInformationPageInOrder) {
    const std::vector<std::string> keys = {
        "address",          "bookId",       "title",       "author",
        "category",         "status",       "updateDate",  "newestChapterTitle",
        "newestChapterUrl", "directoryUrl", "bookPageUrl", "coverUrl",
        "introduction"};
    RunResult r = run({"book", "/bookinfo/4/4321.html", "--site", "1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> names;
    for (const auto& item : j.items()) {
        names.push_back(item.key());
    }
    EXPECT_EQ(names, keys);
    const demo::Book& book = *demo::FindBook(1, "4321");
    EXPECT_EQ(j["address"], url("kanshuzhan.localhost", "/bookinfo/4/4321.html"));
    EXPECT_EQ(j["bookId"], "4321");
    EXPECT_EQ(j["title"], "雪夜归人");
    EXPECT_EQ(j["author"], "北辰");
    EXPECT_EQ(j["category"], demo::CategoryName(book.category));
    EXPECT_EQ(j["status"], "已完成");
    EXPECT_EQ(j["updateDate"], demo::UpdateDate(book));
    EXPECT_EQ(j["newestChapterTitle"], demo::ChapterTitle(book, 15));
    // The newest chapter and directory addresses come out as relative paths, while the book page
    // and cover addresses come out absolute.
    EXPECT_EQ(j["newestChapterUrl"], "/files/article/html/4/4321/43210015.html");
    EXPECT_EQ(j["directoryUrl"], "/files/article/html/4/4321/");
    EXPECT_EQ(j["bookPageUrl"], url("kanshuzhan.localhost", "/bookinfo/4/4321.html"));
    EXPECT_EQ(j["coverUrl"], url("kanshuzhan.localhost", "/images/noimg.gif"));
    EXPECT_NE(j["introduction"].get<std::string>().find("本书是本地演示站点生成的示例文字"),
              std::string::npos);

    // Plain output: one "name: value" line per key, in the same order.
    RunResult plain = run({"book", url("rdzw.localhost", "/Book/1234/Index.aspx")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The first key must open the output and each later key must start a line at or after the
    // previous one, so the fields appear in the same order as in JSON.
    size_t previous = 0;
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const size_t line = key == keys.front() ? plain.out.rfind(key + ": ", 0)
                                                : plain.out.find("\n" + key + ": ");
        ASSERT_NE(line, std::string::npos) << plain.out;
        EXPECT_GE(line, previous);
        previous = line;
    }
    EXPECT_NE(plain.out.find("\ntitle: 星河长歌\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("\ncoverUrl: " +
                             url("rdzw.localhost", "//files/article/image/1/1234/1234s.gif\n")),
              std::string::npos)
        << plain.out;

    // A page that never came is an input error; one without the markers is an answer.
    RunResult refused = run({"book", "http://127.0.0.1:1/Book/1234/Index.aspx", "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "lanxi book: the fetch failed (connection refused): "
                           "http://127.0.0.1:1/Book/1234/Index.aspx\n");
    EXPECT_EQ(refused.out, "");
    // A missing page still answers with exit 0, every field empty.
    nlohmann::json missing = runJson({"book", "/no/such/page.html", "--json"});
    EXPECT_EQ(missing["title"], "");
    EXPECT_EQ(missing["newestChapterUrl"], "");
}

// All four commands share one size limit; the file is one byte over kDefaultReadLimit, so each
// must refuse it by its size before reading.
TEST_F(LanxiTool, AFileOverTheReadLimitIsRefusedAsTooLarge) {
    // Sparse: the size says 256 MiB and a byte without the disk or the time to write them.
    const std::string big = (home.root() / "big.txt").string();
    {
        // ftruncate sets the size without writing data, so the file is cheap to make at any size.
        int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kDefaultReadLimit) + 1), 0);
        ::close(fd);
    }
    // The message states the limit as 256 MiB; each command prefixes it with lanxi and its name.
    const std::string message = "file too large (over 256 MiB): " + big + "\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"cut", {"cut", big, "a", "b"}},
        {"filter", {"filter", big}},
        {"match", {"match", "a", big, "--json"}},
        {"txt", {"txt", big}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err, "lanxi " + std::string(c.name) + ": " + message);
        EXPECT_EQ(r.out, "");
    }
}

// Calls the file reader directly. The cases show the size limit is inclusive (100 bytes under a
// limit of 100 pass), size is checked before permissions, and anything but a regular file is
// NotAFile.
TEST_F(LanxiTool, ReadingAFileGivesTheReasonItFailed) {
    const std::filesystem::path exact = home.root() / "exact.txt";
    test::WriteBytes(exact, std::string(100, 'x'));
    const std::filesystem::path sparse = home.root() / "sparse.txt";
    {
        int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // 101 bytes of zeros without writing them, one over the limit of 100.
        ASSERT_EQ(::ftruncate(fd, 101), 0);
        ::close(fd);
    }
    const std::filesystem::path locked = home.root() / "locked.txt";
    test::WriteBytes(locked, std::string(101, 'x'));
    // No permission bits, so a process that is not root cannot open the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::filesystem::path pipe = home.root() / "pipe";
    // A FIFO that nobody writes to; opening it for reading would block, so this case shows the
    // reader never tries.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0; // reads files whatever their permissions

    struct Case {
        const char* name;
        std::filesystem::path path;
        size_t maxBytes;
        FileReadError error;
        size_t size;
    } cases[] = {
        {"exactly at the limit", exact, 100, FileReadError::None, 100},
        {"one byte over, by its size", sparse, 100, FileReadError::TooLarge, 0},
        {"over the limit and unreadable: the size decides first", locked, 100,
         FileReadError::TooLarge, 0},
        {"unreadable", locked, 200, root ? FileReadError::None : FileReadError::Unreadable,
         root ? 101u : 0u},
        {"a folder", home.root(), 100, FileReadError::NotAFile, 0},
        {"missing", home.root() / "none.txt", 100, FileReadError::NotAFile, 0},
        {"a pipe is never opened, so nothing waits for a writer", pipe, 100,
         FileReadError::NotAFile, 0},
    };
    // Each case checks three entry points together: the reason and bytes, the optional bytes
    // present only on success, and the problem found without reading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileReadResult r = ReadFileWithReason(c.path, c.maxBytes);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.bytes.size(), c.size);
        EXPECT_EQ(ReadFileBytes(c.path, c.maxBytes).has_value(), c.error == FileReadError::None);
        // FileReadProblem is compared only for cases whose expected error is not Unreadable.
        if (c.error != FileReadError::Unreadable) {
            EXPECT_EQ(FileReadProblem(c.path, c.maxBytes), c.error);
        }
    }
}

// Each flag works as a separate word or joined with =; a missing or empty value, or a value naming
// an existing file, exits 2 and prints the message first, then usage.
TEST_F(LanxiTool, AHomeOrConfigFlagWithoutAFolderOrNamingAFileIsAUsageError) {
    const std::string file = writeGbkFile("plain.txt", "x");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"--home last", {"rule", "a", "b", "--home"}, "lanxi: --home needs a folder\n"},
        {"--config last", {"rule", "a", "b", "--config"}, "lanxi: --config needs a folder\n"},
        {"--home= empty", {"--home=", "rule", "a", "b"}, "lanxi: --home needs a folder\n"},
        {"--home names a file",
         {"--home", file, "rule", "a", "b"},
         "lanxi: --home names a file, not a folder: " + file + "\n"},
        {"--config= names a file",
         {"--config=" + file, "rule", "a", "b"},
         "lanxi: --config names a file, not a folder: " + file + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // A folder that does not exist yet is fine: it is made when needed.
    RunResult fresh = run({"--home", (home.root() / "new").string(), "rule", "a", "b"});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
}

// Calls TakePathOverrides directly: it strips the flags it takes from args and returns the home,
// the config and the first error. LANXI_HOME fills in the home when no usable flag names one.
TEST_F(LanxiTool, PathOverrideProblemsLeaveTheFoldersAsBefore) {
    // The reader's own main ignores the error, so what it gets must not change.
    const std::string file = writeGbkFile("plain.txt", "x");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* envHome; // LANXI_HOME, nullptr: unset
        std::string home;
        std::string config;
        std::vector<std::string> rest;
        std::string error;
    } cases[] = {
        {"both given", {"--home", "/h", "x", "--config=/c"}, nullptr, "/h", "/c", {"x"}, ""},
        {"--home last", {"x", "--home"}, nullptr, "", "", {"x"}, "--home needs a folder"},
        {"--home last falls back to the environment",
         {"--home"},
         "/env",
         "/env",
         "",
         {},
         "--home needs a folder"},
        {"the first problem is kept",
         {"--home=", "--config"},
         nullptr,
         "",
         "",
         {},
         "--home needs a folder"},
        {"a file from the environment",
         {},
         file.c_str(),
         file,
         "",
         {},
         "LANXI_HOME names a file, not a folder: " + file},
        {"after \"--\" nothing is taken", {"--", "--home"}, nullptr, "", "", {"--", "--home"}, ""},
    };
    // The variables as the test found them, put back afterwards.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Sets the variable back, or removes it when the saved value was nullopt.
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) {
            ::setenv(name, v->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    const std::optional<std::string> envHome = saved("LANXI_HOME");
    const std::optional<std::string> envConfig = saved("LANXI_CONFIG");
    // Each case starts with LANXI_CONFIG unset and LANXI_HOME set as the case says; both are put
    // back before the checks, so the test process keeps the environment it was started with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv("LANXI_CONFIG");
        restore("LANXI_HOME", c.envHome ? std::optional<std::string>(c.envHome) : std::nullopt);
        std::vector<std::string> args = c.args;
        PathOverrides o = TakePathOverrides(args);
        restore("LANXI_HOME", envHome);
        restore("LANXI_CONFIG", envConfig);
        EXPECT_EQ(o.home.string(), c.home);
        EXPECT_EQ(o.config.string(), c.config);
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(o.error, c.error);
    }
}

// 45000 ASCII letters become 90000 bytes of program text. Page 3 carries 10000 letters, 20000
// bytes, so at that size 90000 bytes need 5 pages, and position 60000 equals 3 × 20000.
TEST_F(LanxiTool, TxtShowsOnePageOfALocalFile) {
    std::string text(45000, 'a');
    test::WriteBytes(home.root() / "book.txt", text);
    RunResult r = run({"txt", (home.root() / "book.txt").string(), "--page", "3", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["length"], 90000); // every letter became a two-byte full-width letter
    EXPECT_EQ(j["pageCount"], 5);
    EXPECT_EQ(j["page"], 3);
    EXPECT_EQ(j["position"], 60000);
    EXPECT_EQ(j["text"].get<std::string>().size(), 30000u); // 10000 letters of 3 UTF-8 bytes

    // A UTF-8 file; its 😀 (four bytes in the program's text) straddles the first page edge.
    std::string utf8;
    // 9999 characters of 中 take 19998 bytes of program text, so the 4-byte 😀 spans the bytes from
    // 19998 to 20001, across the 20000 edge.
    for (int i = 0; i < 9999; ++i) {
        utf8 += "中";
    }
    utf8 += "😀中中中中中";
    test::WriteBytes(home.root() / "utf8.txt", utf8);
    nlohmann::json first =
        nlohmann::json::parse(run({"txt", (home.root() / "utf8.txt").string(), "--json"}).out);
    // 9999 × 2 + 4 + 5 × 2 = 20012 bytes, two pages. The first page keeps the emoji whole: its
    // text is the first 9999 × 3 + 4 UTF-8 bytes of the file.
    EXPECT_EQ(first["length"], 9999 * 2 + 4 + 5 * 2);
    EXPECT_EQ(first["pageCount"], 2);
    EXPECT_EQ(first["text"], utf8.substr(0, 9999 * 3 + 4));
    nlohmann::json second = nlohmann::json::parse(
        run({"txt", (home.root() / "utf8.txt").string(), "--page", "2", "--json"}).out);
    EXPECT_EQ(second["text"], "中中中中中");

    // A missing file is a failed read, exit 1; page 0 is a usage error, exit 2.
    EXPECT_EQ(run({"txt", "/no/such.txt"}).exitCode, 1);
    EXPECT_EQ(run({"txt", (home.root() / "book.txt").string(), "--page", "0"}).exitCode, 2);
}

} // namespace

namespace {

// A fresh shelf holds one example book. nlohmann::json keeps keys sorted, and sorting keys states
// that order outright.
TEST_F(LanxiToolOnline, ShelfListsAddsMovesAndDeletes) {
    nlohmann::json first = runJson({"shelf", "list", "--json"});
    ASSERT_EQ(first["count"], 1); // a new shelf holds the example book
    EXPECT_EQ(first["rows"][0]["name"], "星河长歌");
    EXPECT_EQ(first["rows"][0]["zd"], "0");
    EXPECT_EQ(first["rows"][0]["status"], "有更新了");
    std::vector<std::string> keys;
    for (const auto& [key, value] : first["rows"][0].items()) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"lx_ml", "lx_sq", "lx_squrl", "lx_sy", "lx_zt", "lx_zx",
                                        "lx_zxurl", "name", "shuhao", "status", "zd", "zuozhe"}));

    const std::string chapter =
        url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html");
    // Adding a chapter of a new book appends a second row, which the next listing returns at index
    // 1.
    nlohmann::json added = runJson({"shelf", "add", chapter, "--json"});
    EXPECT_EQ(added["result"], "added");
    EXPECT_EQ(added["message"], "\r\n\r\n 更新书签成功！");
    nlohmann::json listed = runJson({"shelf", "list", "--json"});
    ASSERT_EQ(listed["count"], 2);
    const nlohmann::json& row = listed["rows"][1];
    EXPECT_EQ(row["shuhao"], 4321);
    EXPECT_EQ(row["name"], "雪夜归人");
    EXPECT_EQ(row["zuozhe"], "北辰");
    EXPECT_EQ(row["lx_squrl"], chapter);
    EXPECT_EQ(row["zd"], "1"); // known by the address
    EXPECT_EQ(row["status"], "有更新了");

    // The newest chapter bookmarked: the same row moves and waits for updates.
    const std::string newest = row["lx_zxurl"].get<std::string>();
    const std::string newestAddress =
        newest.rfind("http", 0) == 0 ? newest : url("kanshuzhan.localhost", newest);
    // The same book added at its newest chapter moves the existing row instead of adding one, so
    // the count stays 2 and the status changes.
    EXPECT_EQ(runJson({"shelf", "add", newestAddress, "--json"})["result"], "moved");
    listed = runJson({"shelf", "list", "--json"});
    ASSERT_EQ(listed["count"], 2);
    EXPECT_EQ(listed["rows"][1]["status"], "等待更新");

    // Deleting by title reports the rows left, and the plain listing then starts with count: 1.
    nlohmann::json left = runJson({"shelf", "delete", "雪夜归人", "--json"});
    EXPECT_EQ(left["left"], 1);
    RunResult plain = run({"shelf", "list"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out.rfind("count: 1\n", 0), 0u) << plain.out;
}

// A page without a chapter is refused with exit 1. The shelf is then filled to 40 rows directly,
// and an add exits 1 yet still prints its JSON answer with result full.
TEST_F(LanxiToolOnline, ShelfAddFailsForAPageWithoutAChapterAndForAFullShelf) {
    RunResult missing = run({"shelf", "add", url("rdzw.localhost", "/Html/Book/9/9999/1.shtml")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no chapter"), std::string::npos) << missing.err;

    // The test opens the shelf in its own process and closes it again before running the tool.
    ASSERT_TRUE(OpenBookshelf());
    // The loop tests CountBookmarks each time, so it stops at 40 whatever the shelf held before;
    // distinct numbers and titles make each insert a new row.
    for (int i = 0; CountBookmarks() < 40; ++i) {
        NewBookmark b;
        b.bookNumber = std::to_string(7000 + i);
        b.title = "full" + std::to_string(i);
        ASSERT_TRUE(ExecuteSql(InsertBookmarkSql(b)));
    }
    CloseBookshelf();
    RunResult full =
        run({"shelf", "add", url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml"), "--json"});
    EXPECT_EQ(full.exitCode, 1);
    const nlohmann::json answer = nlohmann::json::parse(full.out);
    EXPECT_EQ(answer["result"], "full");
    EXPECT_EQ(answer["message"], "书架已经满了，请清理一下吧！");
}

// Replaces the shelf file with 2048 bytes carrying the "Standard Jet DB" text at offset 4. Every
// shelf subcommand must exit 1 with the message and leave those bytes unchanged.
TEST_F(LanxiToolOnline, AShelfThatCannotBeOpenedIsReportedAndLeftAsItWas) {
    std::string jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    const std::filesystem::path file = home.home() / "data" / "lx_rdzw_bd.acc";
    test::WriteBytes(file, jet);
    const std::string chapter = url("rdzw.localhost", "/Html/Book/1/1234/12340001.shtml");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"shelf", "list"},
                                                 {"shelf", "add", chapter},
                                                 {"shelf", "delete", "星河长歌"},
                                                 {"shelf", "refresh"}}) {
        SCOPED_TRACE(args[1]);
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("数据库无法连接，请重启软件后重试！"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadBytes(file), jet);
    }
}

} // namespace

namespace {

// The address of an activity-log line "2010-12-8 09:05:03：  书签：<address>"; the whole line
// when it is shaped otherwise.
std::string loggedAddress(const std::string& line) {
    // A full-width colon, two spaces, 书签 and another full-width colon.
    const std::string mark = "：  书签：";
    const size_t at = line.find(mark);
    if (at == std::string::npos) {
        return line;
    }
    const std::string stamp = line.substr(0, at);
    // The stamp may hold only digits, dashes, colons and one space, with two dashes and two
    // colons, 14 to 19 characters long: "2010-1-1 1:1:1" has 14 and "2010-12-08 09:05:03" has 19.
    const bool shaped = stamp.find_first_not_of("0123456789-: ") == std::string::npos &&
                        std::count(stamp.begin(), stamp.end(), '-') == 2 &&
                        std::count(stamp.begin(), stamp.end(), ':') == 2 &&
                        std::count(stamp.begin(), stamp.end(), ' ') == 1 && stamp.size() >= 14 &&
                        stamp.size() <= 19;
    return shaped ? line.substr(at + mark.size()) : line;
}

// Two books are added to the example one, so the refresh reads three book pages. Log lines are
// reduced to their addresses and sorted, so the check does not depend on the order they were
// logged in.
TEST_F(LanxiToolOnline, ShelfRefreshReadsEveryBookPageAgainAndListsTheRows) {
    for (const std::string& chapter :
         {url("rdzw.localhost", "/Html/Book/2/2445/24450003.shtml"),
          url("kanshuzhan.localhost", "/files/article/html/4/4321/43210002.html")}) {
        ASSERT_EQ(runJson({"shelf", "add", chapter, "--json"})["result"], "added");
    }
    const nlohmann::json out = runJson({"shelf", "refresh", "--json"});
    ASSERT_FALSE(out["labels"].empty());
    EXPECT_EQ(out["labels"].front(), "正在启动线程,1请稍后......");
    EXPECT_EQ(out["labels"].back(), "数据更新完成,谢谢使用......");
    std::vector<std::string> logged;
    for (const nlohmann::json& line : out["log"]) {
        logged.push_back(loggedAddress(line.get<std::string>()));
    }
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged,
              (std::vector<std::string>{url("kanshuzhan.localhost", "/bookinfo/4/4321.html"),
                                        url("rdzw.localhost", "//Book/1234/Index.aspx"),
                                        url("rdzw.localhost", "//Book/2445/Index.aspx")}));
    const nlohmann::json listed = runJson({"shelf", "list", "--json"});
    // The rows the refresh prints equal what a following list returns, so the refresh output shows
    // the stored state.
    EXPECT_EQ(out["rows"], listed["rows"]);
    ASSERT_EQ(listed["count"], 3);
    // The example book was stored with a relative page address; the refresh wrote the scraped one.
    EXPECT_EQ(listed["rows"][0]["lx_sy"], url("rdzw.localhost", "//Book/1234/Index.aspx"));

    // Plain output prints each label as a 标签: line, then the rows headed by their count.
    RunResult plain = run({"shelf", "refresh"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind("标签: 正在启动线程,1请稍后......\n", 0), 0u) << plain.out;
    EXPECT_NE(plain.out.find("\n标签: 数据更新完成,谢谢使用......\ncount: 3\n"), std::string::npos)
        << plain.out;
}

} // namespace

namespace {

// Search by author on site 1: page 1 of 2 with five rows and no message. The second parse uses
// ordered_json because nlohmann::json would sort the column names.
TEST_F(LanxiToolOnline, SearchPrintsTheResultRowsAndTheBookOfASingleHit) {
    nlohmann::json page = runJson({"search", "听潮生", "--site", "1", "--by", "author", "--json"});
    EXPECT_EQ(page["current"], 1);
    EXPECT_EQ(page["total"], 2);
    EXPECT_EQ(page["message"], "");
    EXPECT_EQ(page["bookPage"], false);
    ASSERT_EQ(page["rows"].size(), 5u);
    // The columns in their order.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(
        run({"search", "听潮生", "--site", "1", "--by", "author", "--json"}).out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered["rows"][0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "author", "newestAndDate", "category",
                                              "newestUrl", "bookPageUrl", "introduction",
                                              "directoryUrl", "site"}));
    EXPECT_EQ(page["rows"][0]["author"], "听潮生");
    EXPECT_EQ(page["rows"][0]["site"], "1");
    EXPECT_NE(page["address"].get<std::string>().find("page=1"), std::string::npos);
    // --page 2 with --by hero gives four rows.
    EXPECT_EQ(runJson({"search", "听潮生", "--site", "1", "--by", "hero", "--page", "2",
                       "--json"})["rows"]
                  .size(),
              4u);

    // A title with exactly one hit sets bookPage and carries that book's fields, with no rows.
    nlohmann::json single = runJson({"search", "雪夜归人", "--site", "1", "--json"});
    EXPECT_EQ(single["bookPage"], true);
    EXPECT_EQ(single["book"]["title"], "雪夜归人");
    EXPECT_TRUE(single["rows"].empty());

    // No hit: total 0 with the message text.
    nlohmann::json none = runJson({"search", "无此书名", "--json"});
    EXPECT_EQ(none["message"], "没有找到你想要的小说o(︶︿︶)o ");
    EXPECT_EQ(none["total"], 0);

    // An unknown --by value is a usage error, exit 2.
    RunResult bad = run({"search", "x", "--by", "nobody"});
    EXPECT_EQ(bad.exitCode, 2);
}

} // namespace

namespace {

// A category given by name, by number or by its other name gives the same listing page; the
// address carries tclassid and page.
TEST_F(LanxiToolOnline, CategoryPrintsOnePageOfAListingByNumberOrName) {
    const nlohmann::ordered_json page =
        nlohmann::ordered_json::parse(run({"category", "科幻小说", "--page", "2", "--json"}).out);
    EXPECT_EQ(page["address"], url("rdzw.localhost", "//Book/ShowBookList.aspx?tclassid=1&page=2"));
    EXPECT_EQ(page["current"], 2);
    EXPECT_EQ(page["total"], 3);
    ASSERT_FALSE(page["rows"].empty());
    std::vector<std::string> keys;
    for (const auto& [key, value] : page["rows"][0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "newestChapter", "statusAndDate",
                                              "author", "bookPageUrl", "newestUrl"}));
    EXPECT_EQ(page["rows"][0]["id"], "Index.aspx");
    // The number and the other name of category 1 give the same page.
    EXPECT_EQ(nlohmann::ordered_json::parse(run({"category", "1", "--page", "2", "--json"}).out),
              page);
    EXPECT_EQ(
        nlohmann::ordered_json::parse(run({"category", "恐怖灵异", "--page", "2", "--json"}).out),
        page);

    // Plain output opens with address, current and total lines, then one line per row with its
    // seven columns joined by six tabs.
    RunResult plain = run({"category", "7"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    const std::string head =
        "address: " + url("rdzw.localhost", "//Book/ShowBookList.aspx?tclassid=7&page=1") +
        "\ncurrent: 1\ntotal: 3\n";
    EXPECT_EQ(plain.out.rfind(head, 0), 0u) << plain.out;
    const std::string rows = plain.out.substr(head.size());
    const std::string firstRow = rows.substr(0, rows.find('\n'));
    EXPECT_EQ(std::count(firstRow.begin(), firstRow.end(), '\t'), 6) << firstRow;
}

// Malformed category arguments exit 2. After that, a listing fetched from the stopped server exits
// 1 and names the address it tried.
TEST_F(LanxiToolOnline, CategoryRefusesBadArgumentsAndReportsAPageThatNeverCame) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"unknown name", {"category", "科幻灵异"}, 2, "category needs a category number or a name"},
        {"negative number", {"category", "-3"}, 2, "not: -3"},
        {"bad page", {"category", "1", "--page", "0"}, 2, "--page needs a page number from 1 on"},
        {"no category", {"category"}, 2, "category needs ID or NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // The port is read before the server stops, to build the expected address in the message.
    const int port = site.port();
    site.stop();
    RunResult gone = run({"category", "3", "--json"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.err.find("lanxi category: the fetch failed (connection refused): http://"
                            "rdzw.localhost:" +
                            std::to_string(port) + "//Book/ShowBookList.aspx?tclassid=3&page=1"),
              std::string::npos)
        << gone.err;
    EXPECT_EQ(gone.out, "");
}

} // namespace

namespace {

// The maker's release step and the unpacker's work without a window.
class LanxiToolUpdate : public LanxiTool {
protected:
    std::string archive = demo::DemoUpdateArchive("2.5");
    std::string archiveFile = writeFile("update.zip", archive);
    std::string privateKey = writeFile("private.pem", std::string(demo::DemoUpdatePrivateKey()));
    std::string publicKey = writeFile("public.pem", std::string(demo::DemoUpdatePublicKey()));
    // Dereferencing assumes the demo key signs successfully; the tool's output must equal this
    // value.
    std::string signature = *SignUpdateArchive(archive, demo::DemoUpdatePrivateKey());

    std::string writeFile(const std::string& name, const std::string& bytes) {
        test::WriteBytes(home.root() / name, bytes);
        return (home.root() / name).string();
    }
    std::string folder(const std::string& name) {
        std::filesystem::create_directories(home.root() / name);
        return (home.root() / name).string();
    }
};

// The tool signs the same bytes with the same key and prints the same signature as the library
// call.
TEST_F(LanxiToolUpdate, SignedArchiveIsVerifiedAndUnpacked) {
    RunResult sign = run({"update-sign", archiveFile, "--key", privateKey});
    EXPECT_EQ(sign.exitCode, 0) << sign.err;
    EXPECT_EQ(sign.out, signature + "\n");
    EXPECT_EQ(
        nlohmann::json::parse(run({"update-sign", archiveFile, "--key", privateKey, "--json"}).out),
        nlohmann::json({{"archive", archiveFile}, {"signature", signature}}));

    const std::string verified = folder("verified");
    // With a signature and a public key the archive is verified before it is unpacked; the JSON
    // lists the files written, and the program file holds the demo 2.5 program.
    RunResult unpack = run({"unpack", archiveFile, verified, "--signature", signature,
                            "--public-key", publicKey, "--json"});
    EXPECT_EQ(unpack.exitCode, 0) << unpack.err;
    EXPECT_EQ(nlohmann::json::parse(unpack.out),
              nlohmann::json({{"archive", archiveFile},
                              {"directory", verified},
                              {"verified", true},
                              {"files", {"lanxi-reader", "demo_update_notes.txt"}}}));
    EXPECT_EQ(test::ReadBytes(std::filesystem::path(verified) / "lanxi-reader"),
              demo::DemoUpdateProgram("2.5"));

    // Without a signature only the entry checks apply.
    const std::string plain = folder("plain");
    RunResult unchecked = run({"unpack", archiveFile, plain});
    EXPECT_EQ(unchecked.exitCode, 0) << unchecked.err;
    EXPECT_EQ(unchecked.out, "lanxi-reader\ndemo_update_notes.txt\n");
}

// Every refused case, including the usage errors, must exit nonzero, print nothing, leave the
// target folder empty and create no x in the home root, where ../x from the target would resolve.
TEST_F(LanxiToolUpdate, RefusedArchiveOrSignatureWritesNothing) {
    const std::string target = folder("target");
    const std::string evil =
        writeFile("evil.zip", test::BuildZip({{"ok.txt", "ok"}, {"../x", "x"}}));
    // A valid signature, but of the 2.6 archive, not of the 2.5 archive being unpacked.
    const std::string otherSignature =
        *SignUpdateArchive(demo::DemoUpdateArchive("2.6"), demo::DemoUpdatePrivateKey());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"signature of other bytes",
         {"unpack", archiveFile, target, "--signature", otherSignature, "--public-key", publicKey},
         1,
         "lanxi unpack: the signature does not match the archive, nothing written: " + archiveFile},
        {"entry leaving the folder",
         {"unpack", evil, target, "--json"},
         1,
         "lanxi unpack: archive refused, nothing written: an entry name is not a plain relative "
         "path: ../x"},
        {"no such folder", {"unpack", archiveFile, target + "/none"}, 1, "not a folder: "},
        {"key without signature",
         {"unpack", archiveFile, target, "--public-key", publicKey},
         2,
         "--public-key needs --signature"},
        {"no key", {"update-sign", archiveFile}, 2, "update-sign needs --key FILE"},
        {"public key to sign with",
         {"update-sign", archiveFile, "--key", publicKey},
         1,
         "not an Ed25519 private key in PEM form: " + publicKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(target));
        EXPECT_FALSE(std::filesystem::exists(home.root() / "x"));
    }
}

} // namespace

namespace {

// update-check and notice read pages from the demo server's lanxi.localhost host. Version 2.41 is
// not newer, so the action is up-to-date.
TEST_F(LanxiToolOnline, UpdateCheckAndNoticeReadTheMakersPages) {
    const std::string maker = url("lanxi.localhost", "/");
    nlohmann::json check = runJson({"update-check", "--address", maker + "update.html", "--json"});
    EXPECT_EQ(check["latestVersion"], "2.41");
    EXPECT_EQ(check["newer"], false);
    EXPECT_EQ(check["action"], "up-to-date");
    EXPECT_EQ(check["downloadMode"], "打开网页");
    EXPECT_EQ(check["address"], maker + "update.html");

    nlohmann::json notice = runJson({"notice", "--address", maker + "notice.html", "--json"});
    EXPECT_EQ(notice["lines"].size(), 2u);
    EXPECT_FALSE(notice["status"].get<std::string>().empty());

    // The notice page has no update block, so the action is none, with exit 0.
    nlohmann::json none = runJson({"update-check", "--address", maker + "notice.html", "--json"});
    EXPECT_EQ(none["action"], "none"); // a page without the block says nothing

    // Port 1 is closed, so the notice fetch fails with exit 1.
    RunResult unreachable = run({"notice", "--address", "http://127.0.0.1:1/notice.html"});
    EXPECT_EQ(unreachable.exitCode, 1);
}

} // namespace

namespace {

// Both rule files pointed at the UTF-8 twins, with 网页编码 naming the charset or 自动.
class LanxiToolUtf8Site : public LanxiToolOnline,
                          public ::testing::WithParamInterface<const char*> {
protected:
    // The base SetUp runs first so the server is up and its port known; the parameter is written
    // as each site's 网页编码, either the charset name or 自动.
    void SetUp() override {
        LanxiToolOnline::SetUp();
        ASSERT_TRUE(test::PointRuleAtUtf8Twin(kSiteRdzw, site.port(), GetParam()));
        ASSERT_TRUE(test::PointRuleAtUtf8Twin(kSiteKanshuzhan, site.port(), GetParam()));
    }
    // Address on the UTF-8 site serving site 1's pages.
    std::string twin(const std::string& path) { return url("utf8.kanshuzhan.localhost", path); }
    // Dereferences FindBook's result, so the id must be in the demo catalogue.
    static const demo::Book& book(int site, const char* id) { return *demo::FindBook(site, id); }
};

// Holds 𠀀, 𪚥 and 😀, which have no GBK code; finding it whole in the output shows nothing was lost
// on the way.
constexpr const char* kRareSentence = "石上刻着𠀀与𪚥两个字，旁边画了一个😀。";

// The chapter title and content keep the characters from the page, and the next address, fetched
// as given, keeps them as well.
TEST_P(LanxiToolUtf8Site, ChapterAndItsNextChapterKeepCharactersOutsideGbk) {
    const demo::Book& b = book(demo::kKanshuzhanUtf8, "3456");
    nlohmann::json first = runJson(
        {"chapter", twin("/files/article/html/3/3456/34560001.html"), "--site", "1", "--json"});
    EXPECT_EQ(first["title"], "沧海𠀀行舟");
    EXPECT_EQ(first["chapterTitle"], demo::ChapterTitle(b, 1));
    EXPECT_NE(first["content"].get<std::string>().find(kRareSentence), std::string::npos)
        << first["content"];
    ASSERT_EQ(first["nextUrl"], twin("/files/article/html/3/3456/34560002.html"));

    nlohmann::json next = runJson({"chapter", first["nextUrl"], "--site", "1", "--json"});
    EXPECT_EQ(next["chapterTitle"], demo::ChapterTitle(b, 2));
    EXPECT_NE(next["chapterTitle"].get<std::string>().find("𪚥"), std::string::npos);
    EXPECT_NE(next["content"].get<std::string>().find(kRareSentence), std::string::npos);
}

// Each command keeps the rare characters in titles, authors and chapter names; the search for 𠀀
// finds two titles containing it.
TEST_P(LanxiToolUtf8Site, DirectoryBookPageSearchAndCategoryKeepThemToo) {
    // The directory names its charset only in a <meta> tag.
    nlohmann::json d =
        runJson({"directory", twin("/files/article/html/0/96/"), "--site", "1", "--json"});
    ASSERT_EQ(d["entries"].size(), 5u);
    EXPECT_EQ(d["entries"][4]["title"], demo::ChapterTitle(book(demo::kKanshuzhanUtf8, "96"), 5));

    nlohmann::json info = runJson({"book", "/bookinfo/4/4321.html", "--site", "1", "--json"});
    EXPECT_EQ(info["title"], "雪夜😀归人");
    EXPECT_EQ(info["author"], "北辰𪚥");

    nlohmann::json found = runJson({"search", "𠀀", "--site", "1", "--json"});
    ASSERT_EQ(found["rows"].size(), 2u) << found;
    EXPECT_EQ(found["rows"][0]["title"], "沧海𠀀行舟");
    EXPECT_EQ(found["rows"][1]["title"], "灯下𠀀旧事");
    nlohmann::json single = runJson({"search", "雪夜😀归人", "--site", "1", "--json"});
    EXPECT_EQ(single["bookPage"], true);
    EXPECT_EQ(single["book"]["title"], "雪夜😀归人");

    nlohmann::json listing = runJson({"category", "3", "--json"});
    ASSERT_FALSE(listing["rows"].empty());
    EXPECT_EQ(listing["rows"][0]["title"], "星河𠀀长歌");
    EXPECT_EQ(listing["rows"][0]["newestChapter"],
              demo::ChapterTitle(book(demo::kRdzwUtf8, "1234"), 3200));
}

// The title and author saved from the page keep their rare characters in the shelf, and a refresh
// brings them back after they are overwritten.
TEST_P(LanxiToolUtf8Site, ABookmarkIsStoredAndRefreshedWithItsTitle) {
    nlohmann::json added =
        runJson({"shelf", "add", twin("/files/article/html/4/4321/43210002.html"), "--json"});
    ASSERT_EQ(added["result"], "added");
    nlohmann::json listed = runJson({"shelf", "list", "--json"});
    ASSERT_EQ(listed["count"], 2);
    EXPECT_EQ(listed["rows"][1]["name"], "雪夜😀归人");
    EXPECT_EQ(listed["rows"][1]["zuozhe"], "北辰𪚥");

    // The refresh writes the row whose title the page gives: only the right title brings
    // the stale data back.
    ASSERT_TRUE(OpenBookshelf());
    // Writes stale into the fields a refresh owns, finding the row by the GBK form of the title
    // with its emoji; the stale author read back below shows the update reached that row.
    ASSERT_TRUE(ExecuteSql(RefreshBookSql({"4321", "stale", "stale", "stale", "stale", "", ""},
                                          Utf8ToGbk("雪夜😀归人"))));
    CloseBookshelf();
    ASSERT_EQ(runJson({"shelf", "list", "--json"})["rows"][1]["zuozhe"], "stale");
    const nlohmann::json refreshed = runJson({"shelf", "refresh", "--json"});
    EXPECT_EQ(refreshed["rows"][1]["name"], "雪夜😀归人");
    EXPECT_EQ(refreshed["rows"][1]["zuozhe"], "北辰𪚥");
    EXPECT_EQ(refreshed["rows"][1]["lx_zx"],
              demo::ChapterTitle(book(demo::kKanshuzhanUtf8, "4321"), 15));
}

// A 网页编码 value the system does not know still answers, exit 0, reading the pages as GBK and saying
// so on standard error.
TEST_F(LanxiToolOnline, ACharsetTheSystemDoesNotKnowReadsAsGbkAndSaysSo) {
    ASSERT_TRUE(WriteRule("普通信息"_gbk, "网页编码"_gbk, "no-such-charset", kSiteKanshuzhan));
    RunResult r =
        run({"chapter", "/files/article/html/4/4321/43210001.html", "--site", "1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["title"], "雪夜归人");
    EXPECT_NE(r.err.find("does not know (no-such-charset); its pages are read as GBK"),
              std::string::npos)
        << r.err;
}

// Runs each UTF-8 test twice, once with UTF-8 named and once with 自动. The generator names the
// instances by index because test names must be ASCII letters, digits and underscores, which 自动 is
// not.
INSTANTIATE_TEST_SUITE_P(NamedOrDetected, LanxiToolUtf8Site, ::testing::Values("UTF-8", "自动"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.index == 0 ? "Named" : "Detected");
                         });

} // namespace
