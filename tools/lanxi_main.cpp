// lanxi: the reader's operations without a window, for people who write rule files.
// Arguments are UTF-8; files are read and written as GBK; output is UTF-8.
#include "app/activity_log.h"
#include "discover/book_page.h"
#include "discover/category_page.h"
#include "discover/search_page.h"
#include "net/http_client.h"
#include "net/url.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/program_version.h"
#include "reader/chapter_page.h"
#include "reader/directory.h"
#include "reader/local_text.h"
#include "rules/extraction.h"
#include "rules/filter_list.h"
#include "rules/regex.h"
#include "rules/site_page.h"
#include "rules/site_rules.h"
#include "shelf/add_bookmark.h"
#include "shelf/bookmark_refresh.h"
#include "shelf/bookshelf_store.h"
#include "shelf/shelf_list.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"
#include "update/update_archive.h"
#include "update/update_check.h"
#include "update/update_signature.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Exit codes: 2 for a wrong command line, after which main also prints the usage text; 1 for input
// that could not be read, fetched or used.
constexpr int kUsageError = 2;
constexpr int kInputError = 1;

// main prints this to stderr on every usage error and for --help.
const char* const kUsage =
    "usage: lanxi [--home DIR] [--config DIR] COMMAND ... [-- WORD...]\n"
    "  (words after \"--\" are never options, e.g. lanxi cut page.html -- '<!--' '-->')\n"
    "  rule SECTION KEY [--site N] [--default TEXT]   value of a site rule\n"
    "  cut FILE START END                             text between two markers\n"
    "  filter FILE                                    text after the HTML replacement list\n"
    "  filter-list [--site N] [--set TEXT] [--json]   show or store a site's replacement list\n"
    "  match PATTERN FILE [--json]                    every match of a regular expression\n"
    "  chapter ADDRESS [--site N] [--json]            what the reader shows for a chapter\n"
    "  directory ADDRESS [--site N] [--json]          the chapters of a book's directory\n"
    "  book ADDRESS [--site N] [--json]               what a book's information page gives\n"
    "  search KEYWORD [--site N] [--by title|author|hero] [--page N] [--json]\n"
    "                                                 one result page of a site's search\n"
    "  category ID|NAME [--page N] [--json]           one page of a category listing (site 0)\n"
    "  txt FILE [--page N] [--json]                   one page of a local text file\n"
    "  update-check [--address URL] [--json]          what the update check would do\n"
    "  notice [--address URL] [--json]                the maker's announcement lines\n"
    "  shelf list [--json]                            the bookmarks on the bookshelf\n"
    "  shelf add ADDRESS [--site N] [--json]          bookmark the chapter at ADDRESS\n"
    "  shelf delete TITLE [--json]                    remove a book from the bookshelf\n"
    "  shelf refresh [--json]                         read every book's page again\n"
    "  update-sign ARCHIVE --key FILE [--json]        the signature of an update archive\n"
    "  unpack ARCHIVE DIR [--signature BASE64] [--public-key FILE] [--json]\n"
    "                                                 check and unpack an update archive\n"
    "  fetch URL [--method M] [--data D] [--header LINE]... [--proxy HOST:PORT]\n"
    "            [--timeout S] [--show-headers] [--utf8]  the body of a web page\n";

// One subcommand's parsed words. An option given several times keeps every value in order, which
// fetch uses for --header; option() reads only the last value.
struct Command {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options; // --name value, repeatable
    std::map<std::string, bool> flags;                       // --name
};

// The run functions return this code, and main prints the message to stderr whenever the code is
// not zero.
struct Failure {
    int code;
    std::string message;
};

// Splits args into positional words, options that take a value and bare flags.
std::optional<Command> parseCommand(const std::vector<std::string>& args,
                                    const std::vector<std::string>& valueOptions,
                                    const std::vector<std::string>& flagOptions,
                                    std::string& error) {
    // A word beginning with "--" is an option until a bare "--", and every word after that is
    // positional; single-dash words are always positional. Example: cut page.html -- '<!--' '-->'
    // gives the positional words page.html, <!-- and -->. An option in neither list, or a value
    // option with nothing after it, stops parsing and sets error.
    Command c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Markers and patterns may begin with "--" (an HTML comment's end, for one).
            c.positional.insert(c.positional.end(), args.begin() + i + 1, args.end());
            break;
        }
        if (a.rfind("--", 0) != 0) {
            c.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        if (std::find(valueOptions.begin(), valueOptions.end(), name) != valueOptions.end()) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return std::nullopt;
            }
            // The next word is taken as the value even when it begins with "--".
            c.options[name].push_back(args[++i]);
        } else if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
            c.flags[name] = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return c;
}

// The last value given for an option, if any.
std::optional<std::string> option(const Command& c, const std::string& name) {
    // For repeated options, --site 1 --site 0 reads as "0".
    auto it = c.options.find(name);
    if (it == c.options.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second.back();
}

// Accepts only a whole decimal int with nothing around it. "12" and "-3" pass; "", " 12", "+12",
// "12x" and values outside int's range give nothing.
std::optional<int> wholeNumber(const std::string& s) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

bool readSite(const Command& c, int& site, Failure& failure) {
    // Site 0 is the result when --site is absent. A rejected value leaves site at 0 and returns
    // false with the failure filled in.
    site = kSiteRdzw;
    if (auto text = option(c, "site")) {
        auto number = wholeNumber(*text);
        if (!number || (*number != kSiteRdzw && *number != kSiteKanshuzhan)) {
            // Other numbers would mix site 0's rules with another site's addresses.
            failure = {kUsageError, "--site needs 0 or 1, not: " + *text};
            return false;
        }
        site = *number;
    }
    return true;
}

// --page, 1 when not given.
bool readPage(const Command& c, int& page, Failure& failure) {
    page = 1;
    if (auto text = option(c, "page")) {
        auto number = wholeNumber(*text);
        // Zero and negative pages are usage errors, so callers can compute offsets from page - 1
        // without going below zero.
        if (!number || *number < 1) {
            failure = {kUsageError, "--page needs a page number from 1 on, not: " + *text};
            return false;
        }
        page = *number;
    }
    return true;
}

// The limit is shown in whole MiB: kDefaultReadLimit divided by 1024*1024, with the remainder
// dropped.
Failure fileFailure(FileReadError error, const std::string& name) {
    if (error == FileReadError::TooLarge) {
        return {kInputError, "file too large (over " +
                                 std::to_string(kDefaultReadLimit / (1024 * 1024)) +
                                 " MiB): " + name};
    }
    return {kInputError, "cannot read file: " + name};
}

std::optional<std::string> readTextFile(const std::string& name, Failure& failure) {
    FileReadResult read = ReadFileWithReason(name);
    if (read.error != FileReadError::None) {
        failure = fileFailure(read.error, name);
        return std::nullopt;
    }
    // Returns the GBK bytes unconverted after gbk::untilNul; callers convert to UTF-8 only when
    // they print.
    return std::string(gbk::untilNul(read.bytes));
}

// A page that never came: not the same as markers that do not match.
bool fetchFailed(HttpError error, const std::string& address, Failure& failure) {
    if (error == HttpError::None) {
        return false;
    }
    // The address stays GBK until here, so it is converted for the UTF-8 message.
    failure = {kInputError, "the fetch failed (" + std::string(HttpErrorText(error)) +
                                "): " + GbkToUtf8(address)};
    return true;
}

// The site's page charset; a name the converter does not know is read as GBK, and said so.
PageCharset siteCharset(int site) {
    const PageCharset charset = ReadPageCharset(site);
    if (charset.unknown) {
        // The note goes to stderr, so stdout keeps only the command's result.
        std::cerr << "lanxi: note: the rule file of site " << site
                  << " names a page charset this system does not know (" << GbkToUtf8(charset.name)
                  << "); its pages are read as GBK\n";
    }
    return charset;
}

// Adds no newline; callers that need one print it themselves.
void printGbk(std::string_view gbk) {
    std::cout << GbkToUtf8(gbk);
}

// Both words and --default are converted to GBK because the rule files are GBK. The value comes
// back in GBK and is printed as UTF-8, followed by a newline.
int runRule(const Command& c, Failure& failure) {
    int site = kSiteRdzw;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    std::string def = Utf8ToGbk(option(c, "default").value_or(""));
    printGbk(ReadRule(Utf8ToGbk(c.positional[0]), Utf8ToGbk(c.positional[1]), def, site));
    std::cout << '\n';
    return 0;
}

int runCut(const Command& c, Failure& failure) {
    auto text = readTextFile(c.positional[0], failure);
    if (!text) {
        return failure.code;
    }
    // Both markers are converted to GBK before they are matched against the file's GBK text.
    // Nothing is printed after the cut text.
    printGbk(ExtractBetween(*text, Utf8ToGbk(c.positional[1]), Utf8ToGbk(c.positional[2])));
    return 0;
}

int runFilter(const Command& c, Failure& failure) {
    auto text = readTextFile(c.positional[0], failure);
    if (!text) {
        return failure.code;
    }
    printGbk(ApplyHtmlFilter(*text));
    return 0;
}

int runMatch(const Command& c, Failure& failure) {
    auto text = readTextFile(c.positional[1], failure);
    if (!text) {
        return failure.code;
    }
    // The file is read before the pattern is compiled, so an unreadable file is reported even when
    // the pattern is also bad.
    Regex re;
    if (!re.compile(Utf8ToGbk(c.positional[0]))) {
        failure = {kInputError, "the pattern does not compile: " + c.positional[0]};
        return failure.code;
    }
    std::vector<RegexMatch> matches = re.findAll(*text);
    // JSON keeps every group, including group 0 (the whole match), as one array per match.
    if (c.flags.count("json")) {
        nlohmann::json out = nlohmann::json::array();
        for (const RegexMatch& m : matches) {
            nlohmann::json groups = nlohmann::json::array();
            for (const std::string& g : m.groups) {
                groups.push_back(GbkToUtf8(g));
            }
            out.push_back(groups);
        }
        std::cout << out.dump(2) << '\n';
        return 0;
    }
    // Plain mode prints the groups from 1 on, separated by TABs, one line per match. A pattern
    // without groups prints an empty line for each match.
    for (const RegexMatch& m : matches) {
        for (size_t i = 1; i < m.groups.size(); ++i) {
            if (i > 1) {
                std::cout << '\t';
            }
            printGbk(m.groups[i]);
        }
        std::cout << '\n';
    }
    return 0;
}

// The URL, --data and each --header are converted to GBK. --method and --proxy pass through
// unchanged, and an empty method is left to PerformHttpRequest.
int runFetch(const Command& c, Failure& failure) {
    HttpRequest request;
    request.url = Utf8ToGbk(c.positional[0]);
    request.method = option(c, "method").value_or("");
    request.postData = Utf8ToGbk(option(c, "data").value_or(""));
    request.proxy = option(c, "proxy").value_or("");
    if (auto it = c.options.find("header"); it != c.options.end()) {
        for (const std::string& line : it->second) {
            // Each header line gets its own CR LF, so several --header values build one header
            // block.
            request.extraHeaders += Utf8ToGbk(line) + "\r\n";
        }
    }
    if (auto text = option(c, "timeout")) {
        auto seconds = wholeNumber(*text);
        // Zero seconds is accepted; only negative numbers and non-numbers are rejected.
        if (!seconds || *seconds < 0) {
            failure = {kUsageError, "--timeout needs a number of seconds, not: " + *text};
            return failure.code;
        }
        request.timeoutSeconds = *seconds;
    }
    HttpResult result = PerformHttpRequest(request);
    // Only a request that never completed fails here; a completed answer with any status is
    // printed.
    if (!result.completed) {
        failure = {kInputError, "the request failed (" + std::string(HttpErrorText(result.error)) +
                                    "): " + c.positional[0]};
        return failure.code;
    }
    const bool utf8 = c.flags.count("utf8") > 0;
    // The headers are printed as PerformHttpRequest returns them, before the body.
    if (c.flags.count("show-headers")) {
        std::cout << result.headers;
    }
    // Without --utf8 the body bytes are written unchanged, in whatever charset the server sent
    // them.
    std::cout << (utf8 ? GbkToUtf8(result.body) : result.body);
    return 0;
}

// Prints fields as "name: value" lines, or as one JSON object, in the order they were added.
class Report {
public:
    explicit Report(bool json) : json_(json) {}
    // Converts from GBK first, so every value stored is UTF-8.
    void text(const char* name, std::string_view gbk) { add(name, GbkToUtf8(gbk)); }
    template <typename T> void add(const char* name, T value) {
        // ordered_json keeps insertion order for the JSON output; order_ records the same order
        // for plain mode.
        object_[name] = value;
        order_.push_back(name);
    }
    // `body` (already in the object) is printed last in plain mode, after an empty line.
    void print(const char* body = nullptr) {
        if (json_) {
            std::cout << object_.dump(2) << '\n';
            return;
        }
        for (const std::string& name : order_) {
            if (body && name == body) {
                continue;
            }
            const nlohmann::ordered_json& v = object_[name];
            std::cout << name << ": " << (v.is_string() ? v.get<std::string>() : v.dump()) << '\n';
        }
        if (body) {
            // The body field must hold a string, because get<std::string> throws for any other
            // JSON type.
            std::cout << '\n' << object_[body].get<std::string>() << '\n';
        }
    }

private:
    bool json_;
    // Insertion-ordered, so the JSON output follows the order of the add calls.
    nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
    std::vector<std::string> order_;
};

// What the reading-settings window edits: shown as stored, or stored from --set, where a
// line break becomes the list's own mark for one.
int runFilterList(const Command& c, Failure& failure) {
    int site = kSiteRdzw;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    const auto given = option(c, "set");
    if (given) {
        // A round trip through GBK must give back the same text. Invalid UTF-8, or characters GBK
        // cannot hold, are refused before anything is written.
        const std::string gbk = Utf8ToGbk(*given);
        if (GbkToUtf8Exact(gbk) != *given) {
            failure = {kInputError, "the list is not valid UTF-8"};
            return failure.code;
        }
        if (!WriteFilterList(site, gbk)) {
            failure = {kInputError, "cannot write the rule file: " + RulePath(site).string()};
            return failure.code;
        }
    }
    Report report(c.flags.count("json") > 0);
    report.add("site", site);
    // "saved" tells only whether --set was given. The list shown is read back from the rule file
    // after any write, so it shows what was stored.
    report.add("saved", given.has_value());
    report.text("list", ReadFilterList(site));
    report.print("list");
    return 0;
}

int runChapter(const Command& c, Failure& failure) {
    int site = 0;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    const ChapterRules rules = ReadChapterRules(site);
    // A relative address is completed against the rules' siteBase before the fetch, and the report
    // shows the completed address.
    const std::string address = CompleteSiteAddress(Utf8ToGbk(c.positional[0]), rules.siteBase);
    const FetchPageResult page = FetchSitePage(address, siteCharset(site));
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    ChapterPage chapter = ParseChapterPage(page.text, rules, address);
    // Picture chapters get absolute img sources against siteBase, so the printed content points at
    // the site.
    if (chapter.isImage) {
        chapter.content = AbsoluteImageSources(chapter.content, rules.siteBase);
    }
    Report r(c.flags.count("json") > 0);
    r.text("address", address);
    r.text("title", chapter.title);
    r.text("chapterTitle", chapter.chapterTitle);
    r.text("bookId", chapter.bookId);
    r.add("ok", chapter.ok);
    r.add("isImage", chapter.isImage);
    r.add("isFirst", chapter.isFirst);
    r.add("isLast", chapter.isLast);
    r.text("prevUrl", chapter.prevUrl);
    r.text("nextUrl", chapter.nextUrl);
    r.text("content", chapter.content);
    r.print("content");
    return 0;
}

int runDirectory(const Command& c, Failure& failure) {
    int site = 0;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    const DirectoryRules rules = ReadDirectoryRules(site);
    // DirectoryPageAddress turns the given address into this site's directory page address.
    const std::string address =
        DirectoryPageAddress(Utf8ToGbk(c.positional[0]), site, rules.siteBase);
    const FetchPageResult page = FetchSitePage(address, siteCharset(site));
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    const DirectoryListing listing = ParseDirectoryPage(page.text, rules, address, site);
    const bool json = c.flags.count("json") > 0;
    Report r(json);
    r.text("address", address);
    r.text("template", listing.chapterTemplate);
    r.text("bookId", listing.bookId);
    nlohmann::json entries = nlohmann::json::array();
    for (const DirectoryEntry& e : listing.entries) {
        entries.push_back(
            {{"number", e.number}, {"title", GbkToUtf8(e.title)}, {"url", GbkToUtf8(e.url)}});
    }
    // JSON puts the entries inside the object. Plain mode prints the fields, an empty line, then
    // one "number TAB title TAB url" line per entry.
    if (json) {
        r.add("entries", entries);
        r.print();
        return 0;
    }
    r.print();
    std::cout << '\n';
    for (const DirectoryEntry& e : listing.entries) {
        std::cout << e.number << '\t' << GbkToUtf8(e.title) << '\t' << GbkToUtf8(e.url) << '\n';
    }
    return 0;
}

int runBook(const Command& c, Failure& failure) {
    int site = 0;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    // ScrapeBookPage both fetches and parses, and reports the address it used; a fetch failure
    // names that address.
    const BookPageResult page = ScrapeBookPage(Utf8ToGbk(c.positional[0]), site);
    if (fetchFailed(page.error, page.address, failure)) {
        return failure.code;
    }
    const BookInfo& b = page.book;
    Report r(c.flags.count("json") > 0);
    r.text("address", page.address);
    r.text("bookId", b.bookId);
    r.text("title", b.title);
    r.text("author", b.author);
    r.text("category", b.category);
    r.text("status", b.status);
    r.text("updateDate", b.updateDate);
    r.text("newestChapterTitle", b.newestChapterTitle);
    r.text("newestChapterUrl", b.newestChapterUrl);
    r.text("directoryUrl", b.directoryUrl);
    r.text("bookPageUrl", b.bookPageUrl);
    r.text("coverUrl", b.coverUrl);
    r.text("introduction", b.introduction);
    r.print();
    return 0;
}

std::string plainValue(const nlohmann::ordered_json& v) {
    // Strings print without JSON quotes; numbers, booleans and the rest print as JSON text, such
    // as true or 3.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// One row of a listing in plain mode: its fields separated by TABs.
std::string rowLine(const nlohmann::ordered_json& row) {
    // Drops the keys and keeps the values in insertion order: {"id":"7","title":"A","current":2}
    // gives 7, A and 2 joined by TABs.
    std::string line;
    for (const auto& [key, value] : row.items()) {
        line += (line.empty() ? "" : "\t") + plainValue(value);
    }
    return line;
}

// A listing (search or category page): JSON as it is, or "key: value" lines for the fields,
// "book.key: value" for a book, and a line a row.
void printListing(const nlohmann::ordered_json& out, bool json) {
    if (json) {
        std::cout << out.dump(2) << '\n';
        return;
    }
    // Scalar fields print as "key: value"; rows are skipped here and printed last, one line each.
    for (const auto& [key, value] : out.items()) {
        if (key == "rows") {
            continue;
        }
        if (key == "book") {
            for (const auto& [field, text] : value.items()) {
                std::cout << "book." << field << ": " << plainValue(text) << '\n';
            }
            continue;
        }
        std::cout << key << ": " << plainValue(value) << '\n';
    }
    for (const nlohmann::ordered_json& row : out["rows"]) {
        std::cout << rowLine(row) << '\n';
    }
}

// Converts each GBK field to UTF-8 in a fixed order, which plain mode keeps as book.<field> lines.
nlohmann::ordered_json bookJson(const BookInfo& b) {
    nlohmann::ordered_json o;
    o["bookId"] = GbkToUtf8(b.bookId);
    o["title"] = GbkToUtf8(b.title);
    o["author"] = GbkToUtf8(b.author);
    o["category"] = GbkToUtf8(b.category);
    o["status"] = GbkToUtf8(b.status);
    o["updateDate"] = GbkToUtf8(b.updateDate);
    o["newestChapterTitle"] = GbkToUtf8(b.newestChapterTitle);
    o["newestChapterUrl"] = GbkToUtf8(b.newestChapterUrl);
    o["directoryUrl"] = GbkToUtf8(b.directoryUrl);
    o["bookPageUrl"] = GbkToUtf8(b.bookPageUrl);
    o["coverUrl"] = GbkToUtf8(b.coverUrl);
    o["introduction"] = GbkToUtf8(b.introduction);
    return o;
}

// One result page of a site's search, as the search page of the bookshelf shows it.
int runSearch(const Command& c, Failure& failure) {
    int site = 0;
    if (!readSite(c, site, failure)) {
        return failure.code;
    }
    SearchBy by = SearchBy::Title;
    // Title is the default; any --by other than title, author or hero is a usage error.
    if (auto text = option(c, "by")) {
        if (*text == "author") {
            by = SearchBy::Author;
        } else if (*text == "hero") {
            by = SearchBy::Hero;
        } else if (*text != "title") {
            failure = {kUsageError, "--by needs title, author or hero, not: " + *text};
            return failure.code;
        }
    }
    int pageNumber = 1;
    if (!readPage(c, pageNumber, failure)) {
        return failure.code;
    }
    const std::string text = Utf8ToGbk(c.positional[0]);
    // The check is on the converted keyword, so an empty argument is refused before any fetch.
    if (text.empty()) {
        failure = {kUsageError, "search needs a keyword that is not blank"};
        return failure.code;
    }
    const SearchRules rules = ReadSearchRules(site);
    const PageCharset charset = siteCharset(site);
    // The keyword is encoded in the site's page charset, the same charset the result page is then
    // read with.
    const std::string address =
        SearchAddress(rules, by, EncodeSiteKeyword(text, charset), pageNumber);
    const FetchPageResult page = FetchSitePage(address, charset);
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    const SearchPage result = ParseSearchPage(page.text, rules, site);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const SearchRow& row : result.rows) {
        nlohmann::ordered_json o;
        o["id"] = GbkToUtf8(row.id);
        o["title"] = GbkToUtf8(row.title);
        o["author"] = GbkToUtf8(row.author);
        o["newestAndDate"] = GbkToUtf8(row.newestAndDate);
        o["category"] = GbkToUtf8(row.category);
        o["newestUrl"] = GbkToUtf8(row.newestUrl);
        o["bookPageUrl"] = GbkToUtf8(row.bookPageUrl);
        o["introduction"] = GbkToUtf8(row.introduction);
        o["directoryUrl"] = GbkToUtf8(row.directoryUrl);
        o["site"] = GbkToUtf8(row.site);
        rows.push_back(std::move(o));
    }
    nlohmann::ordered_json out;
    out["address"] = GbkToUtf8(address);
    out["current"] = result.current;
    out["total"] = result.total;
    // The not-found message is set only when the site gave neither a book page nor any rows.
    out["message"] = result.bookPage || !result.rows.empty()
                         ? std::string()
                         : std::string("没有找到你想要的小说o(︶︿︶)o ");
    out["bookPage"] = result.bookPage;
    // When the search answers with a book's own page, the same text is parsed again with the
    // book-page rules and printed as "book".
    if (result.bookPage) {
        out["book"] = bookJson(ParseBookPage(page.text, ReadBookPageRules(site)));
    }
    out["rows"] = std::move(rows);
    printListing(out, c.flags.count("json") > 0);
    return 0;
}

// One page of site 0's listing of a category, as the category browser shows it.
int runCategory(const Command& c, Failure& failure) {
    const std::string& word = c.positional[0];
    // A name from the category tree is tried first, then a whole number of 0 or more.
    std::optional<int> category = CategoryIdOf(Utf8ToGbk(word));
    if (!category) {
        category = wholeNumber(word);
        if (!category || *category < 0) {
            failure = {kUsageError, "category needs a category number or a name of the tree "
                                    "(such as 玄幻魔法), not: " +
                                        word};
            return failure.code;
        }
    }
    int pageNumber = 1;
    if (!readPage(c, pageNumber, failure)) {
        return failure.code;
    }
    const CategoryRules rules = ReadCategoryRules();
    const std::string address = CategoryAddress(rules, *category, pageNumber);
    // Category listings belong to site 0, so the page is always read with site 0's charset.
    const FetchPageResult page = FetchSitePage(address, siteCharset(kSiteRdzw));
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    const CategoryPage result = ParseCategoryPage(page.text, rules);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const CategoryRow& row : result.rows) {
        nlohmann::ordered_json o;
        o["id"] = GbkToUtf8(row.id);
        o["title"] = GbkToUtf8(row.title);
        o["newestChapter"] = GbkToUtf8(row.newestChapter);
        o["statusAndDate"] = GbkToUtf8(row.statusAndDate);
        o["author"] = GbkToUtf8(row.author);
        o["bookPageUrl"] = GbkToUtf8(row.bookPageUrl);
        o["newestUrl"] = GbkToUtf8(row.newestUrl);
        rows.push_back(std::move(o));
    }
    nlohmann::ordered_json out;
    out["address"] = GbkToUtf8(address);
    out["current"] = result.current;
    out["total"] = result.total;
    out["rows"] = std::move(rows);
    printListing(out, c.flags.count("json") > 0);
    return 0;
}

// Gives the word the update-check report prints; a value outside the listed cases also gives
// "none".
const char* actionName(UpdateAction action) {
    switch (action) {
    case UpdateAction::None:
        return "none";
    case UpdateAction::UpToDate:
        return "up-to-date";
    case UpdateAction::Ask:
        return "ask";
    case UpdateAction::Open:
        return "open";
    case UpdateAction::Download:
        return "download";
    case UpdateAction::Ignore:
        return "ignore";
    }
    return "none";
}

// What the update check would do, without asking or installing anything.
int runUpdateCheck(const Command& c, Failure& failure) {
    // --address replaces the address UpdateInfoAddress gives.
    const std::string address = option(c, "address").value_or(UpdateInfoAddress());
    const FetchPageResult page = FetchPage(address);
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    const UpdateInfo info = ParseUpdatePage(page.text);
    Report r(c.flags.count("json") > 0);
    r.text("address", address);
    r.text("latestVersion", info.latestVersion);
    r.text("downloadUrl", info.downloadUrl);
    r.text("downloadMode", info.downloadMode);
    r.text("releaseNotes", info.releaseNotes);
    r.text("forced", info.forced);
    r.text("signature", info.signature);
    // "newer" is false when the page had no update block, whatever version it names.
    r.add("newer", !info.block.empty() && IsNewerVersion(info.latestVersion, kProgramVersion));
    r.add("action", std::string(actionName(DecideUpdate(info, kProgramVersion))));
    r.print();
    return 0;
}

int runNotice(const Command& c, Failure& failure) {
    const std::string address = option(c, "address").value_or(AnnouncementAddress());
    const FetchPageResult page = FetchPage(address);
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    // The announcement is parsed with the HTML rule read from the rule file's 普通信息 section.
    const Announcement notice = ParseAnnouncement(page.text, ReadRule("普通信息"_gbk, "HTML", ""));
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const std::string& line : notice.lines) {
        lines.push_back(GbkToUtf8(line));
    }
    if (c.flags.count("json") > 0) {
        nlohmann::ordered_json out;
        out["lines"] = std::move(lines);
        out["status"] = GbkToUtf8(notice.status);
        std::cout << out.dump(2) << '\n';
        return 0;
    }
    // Plain mode prints one "line:" per announcement line, then the status.
    for (const auto& line : lines) {
        std::cout << "line: " << line.get<std::string>() << '\n';
    }
    std::cout << "status: " << GbkToUtf8(notice.status) << '\n';
    return 0;
}

int runTxt(const Command& c, Failure& failure) {
    int pageNumber = 1;
    if (!readPage(c, pageNumber, failure)) {
        return failure.code;
    }
    const std::optional<std::string> loaded = ReadLocalText(c.positional[0]);
    if (!loaded) {
        // ReadLocalText reports failure only as nullopt, so FileReadProblem is asked afterwards
        // for the reason.
        failure = fileFailure(FileReadProblem(c.positional[0]), c.positional[0]);
        return failure.code;
    }
    const std::string& text = *loaded;
    // The start position is (page - 1) * kLocalPageSize, computed in long long and passed as
    // decimal text. Page 3, for example, starts at 2 * kLocalPageSize and reads forward from
    // there.
    const LocalPage page =
        ComputeLocalPage(text, PageDirection::Next, true, "",
                         std::to_string(static_cast<long long>(pageNumber - 1) * kLocalPageSize));
    Report r(c.flags.count("json") > 0);
    r.add("length", static_cast<long long>(text.size()));
    r.add("pageCount", page.pageCount);
    r.add("page", page.page);
    r.add("position", page.position);
    r.text("text", page.text);
    r.print("text");
    return 0;
}

// The store as the reader has it; a file that is no bookshelf is left as it is.
bool openShelf(Failure& failure) {
    if (OpenBookshelf()) {
        return true;
    }
    // The reader's own GBK message, converted for printing.
    failure = {kInputError, GbkToUtf8("数据库无法连接，请重启软件后重试！"_gbk)};
    return false;
}

// The rows as `shelf list --json` gives them.
nlohmann::ordered_json shelfRows(const std::vector<BookmarkRecord>& rows) {
    // The keys are the store's column names. status and zd are derived through BookmarkStatus and
    // BookmarkSiteText, and plain mode prints the values in this order.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BookmarkRecord& row : rows) {
        nlohmann::ordered_json o;
        o["status"] = GbkToUtf8(BookmarkStatus(row));
        o["shuhao"] = row.shuhao;
        o["name"] = GbkToUtf8(row.name);
        o["zuozhe"] = GbkToUtf8(row.zuozhe);
        o["lx_zt"] = GbkToUtf8(row.lx_zt);
        o["lx_zx"] = GbkToUtf8(row.lx_zx);
        o["lx_zxurl"] = GbkToUtf8(row.lx_zxurl);
        o["lx_sq"] = GbkToUtf8(row.lx_sq);
        o["lx_squrl"] = GbkToUtf8(row.lx_squrl);
        o["lx_sy"] = GbkToUtf8(row.lx_sy);
        o["lx_ml"] = GbkToUtf8(row.lx_ml);
        o["zd"] = GbkToUtf8(BookmarkSiteText(row));
        list.push_back(std::move(o));
    }
    return list;
}

// `shelf list` in plain mode: the count, then one line a row, fields separated by TABs.
void printShelfList(const std::vector<BookmarkRecord>& rows) {
    std::cout << "count: " << rows.size() << '\n';
    for (const nlohmann::ordered_json& row : shelfRows(rows)) {
        std::cout << rowLine(row) << '\n';
    }
}

int runShelfList(const Command& c, Failure& failure) {
    if (!openShelf(failure)) {
        return failure.code;
    }
    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    // The shelf is closed as soon as the rows are read, before anything is printed.
    CloseBookshelf();
    if (c.flags.count("json") > 0) {
        nlohmann::ordered_json out;
        out["count"] = rows.size();
        out["rows"] = shelfRows(rows);
        std::cout << out.dump(2) << '\n';
        return 0;
    }
    printShelfList(rows);
    return 0;
}

// Refreshes every row as the bookshelf window's refresh does, printing what the window would
// show as it happens (plain) or everything at the end (JSON).
int runShelfRefresh(const Command& c, Failure& failure) {
    if (!openShelf(failure)) {
        return failure.code;
    }
    const bool json = c.flags.count("json") > 0;
    std::vector<std::string> addresses;
    // Every row's refresh address is built from its book number and site field before the refresh
    // starts.
    for (const BookmarkRecord& row : ReadBookmarks()) {
        addresses.push_back(RefreshAddress(std::to_string(row.shuhao), row.zd));
    }
    // The hooks run on the refresh's threads, one at a time (the refresh holds its lock).
    std::mutex mutex;
    std::condition_variable over;
    std::optional<bool> completed;
    bool toldFull = false;
    nlohmann::ordered_json labels = nlohmann::ordered_json::array();
    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    // std::endl flushes each plain line as it happens; JSON mode prints nothing until the end.
    auto printNow = [json](const char* kind, const std::string& utf8) {
        if (!json) {
            std::cout << kind << ": " << utf8 << std::endl;
        }
    };
    RefreshHooks hooks;
    // The hooks capture these locals by reference; the two waits below keep this function from
    // returning while refresh threads can still call them.
    hooks.label = [&](const std::string& text) {
        std::lock_guard lock(mutex);
        labels.push_back(GbkToUtf8(text));
        printNow("标签", labels.back().get<std::string>());
    };
    hooks.log = [&](const std::string& text) {
        std::string line = FormatLogLine(LocalTimeNow(), text);
        // Drops the two-byte line end that FormatLogLine adds.
        line.resize(line.size() - 2); // the CR LF
        std::lock_guard lock(mutex);
        log.push_back(GbkToUtf8(line));
        printNow("日志", log.back().get<std::string>());
    };
    hooks.shelfFull = [&] {
        std::lock_guard lock(mutex);
        // std::exchange lets only the first shelf-full call print.
        if (!std::exchange(toldFull, true)) {
            std::cerr << "lanxi shelf refresh: " << GbkToUtf8(ShelfFullMessage()) << '\n';
        }
    };
    hooks.finished = [&](bool done) {
        {
            std::lock_guard lock(mutex);
            // The result is stored under the lock, and waiters are notified only after the lock is
            // released.
            completed = done;
        }
        over.notify_all();
    };
    BookmarkRefresh refresh;
    if (!refresh.Start(std::move(addresses), std::move(hooks))) {
        // A refresh that never started still closes the shelf.
        CloseBookshelf();
        failure = {kInputError, "the refresh could not be started"};
        return failure.code;
    }
    {
        std::unique_lock lock(mutex);
        // Waits until finished has run, whether it reported true or false.
        over.wait(lock, [&] { return completed.has_value(); });
    }
    // `finished` comes last, but the thread that called it still holds the refresh's lock.
    while (refresh.Running()) {
        std::this_thread::yield();
    }
    // The rows are read only after the refresh has stopped, so they include everything it stored.
    const std::vector<BookmarkRecord> rows = ReadBookmarks();
    CloseBookshelf();
    if (json) {
        nlohmann::ordered_json out;
        out["labels"] = std::move(labels);
        out["log"] = std::move(log);
        out["rows"] = shelfRows(rows);
        std::cout << out.dump(2) << '\n';
    } else {
        printShelfList(rows);
    }
    // A stopped refresh still prints the rows, but exits with 1.
    if (!*completed) {
        failure = {kInputError, "the refresh was stopped"};
        return failure.code;
    }
    return 0;
}

// Reads the chapter as the reader does, then bookmarks it as 加书签 does: the address is the
// current address and the chapter's, its last folder the book number of the page address.
int runShelfAdd(const Command& c, Failure& failure) {
    const std::string given = Utf8ToGbk(c.positional[0]);
    // The site is guessed from the address. readSite runs only when --site is given, because it
    // would otherwise reset the guess to 0.
    int site = BookmarkSite(given);
    if (option(c, "site") && !readSite(c, site, failure)) {
        return failure.code;
    }
    const ChapterRules rules = ReadChapterRules(site);
    const std::string address = CompleteSiteAddress(given, rules.siteBase);
    const FetchPageResult page = FetchSitePage(address, siteCharset(site));
    if (fetchFailed(page.error, address, failure)) {
        return failure.code;
    }
    const ChapterPage chapter = ParseChapterPage(page.text, rules, address);
    // The reader offers 加书签 only for a chapter it could show.
    if (!chapter.ok) {
        failure = {kInputError, "no chapter on the page at " + GbkToUtf8(address)};
        return kInputError;
    }
    if (!openShelf(failure)) {
        return failure.code;
    }
    // The bookmark's site is guessed again from the completed address, independent of --site.
    const int bookmarkSite = BookmarkSite(address);
    const BookPageAddress bookPage =
        BookPageUrl(UrlLastSegment(address, 1), bookmarkSite == 1 ? "1" : "0", true);
    // A book page that cannot be read is not fatal here. StoreBookmark decides, and book.error is
    // reported only when nothing was stored.
    const BookPageResult book = ScrapeBookPage(bookPage.url, bookmarkSite);
    const BookmarkOutcome outcome =
        StoreBookmark({chapter.chapterTitle, address, address}, bookmarkSite, book.book);
    CloseBookshelf();
    // Indexed by the numeric value of outcome.result, so these words must follow BookmarkResult's
    // order: Added, Moved, Full, then the last case.
    static const char* const kResults[] = {"added", "moved", "full", "failed"};
    // The report prints even when the bookmark was not stored; the exit code carries the outcome.
    Report r(c.flags.count("json") > 0);
    r.add("result", std::string(kResults[static_cast<int>(outcome.result)]));
    r.text("message",
           outcome.result == BookmarkResult::Full ? ShelfFullMessage() : outcome.paneText);
    r.print();
    const bool stored =
        outcome.result == BookmarkResult::Added || outcome.result == BookmarkResult::Moved;
    if (!stored) {
        failure = {kInputError,
                   book.error == HttpError::None
                       ? "the bookmark was not stored"
                       : "the book page " + GbkToUtf8(bookPage.url) +
                             " could not be read: " + std::string(HttpErrorText(book.error))};
    }
    return stored ? 0 : kInputError;
}

int runShelfDelete(const Command& c, Failure& failure) {
    if (!openShelf(failure)) {
        return failure.code;
    }
    // The title is converted to GBK to build the delete statement.
    const bool ok = ExecuteSql(DeleteBookmarkSql(Utf8ToGbk(c.positional[0])));
    // The count is taken before the shelf closes, even when the statement failed.
    const int left = CountBookmarks();
    CloseBookshelf();
    if (!ok) {
        failure = {kInputError, "the bookshelf did not take the statement"};
        return kInputError;
    }
    Report r(c.flags.count("json") > 0);
    r.add("left", left);
    r.print();
    return 0;
}

// The maker's release step: the base64 signature that the update page's 签名= carries.
int runUpdateSign(const Command& c, Failure& failure) {
    const std::optional<std::string> keyFile = option(c, "key");
    if (!keyFile) {
        failure = {kUsageError, "update-sign needs --key FILE (the maker's private key, PEM)"};
        return failure.code;
    }
    const FileReadResult archive = ReadFileWithReason(c.positional[0]);
    if (archive.error != FileReadError::None) {
        failure = fileFailure(archive.error, c.positional[0]);
        return failure.code;
    }
    const FileReadResult key = ReadFileWithReason(*keyFile);
    if (key.error != FileReadError::None) {
        failure = fileFailure(key.error, *keyFile);
        return failure.code;
    }
    // The whole archive is signed. A nullopt result means the key file's bytes did not give a
    // usable private key.
    const std::optional<std::string> signature = SignUpdateArchive(archive.bytes, key.bytes);
    if (!signature) {
        failure = {kInputError, "not an Ed25519 private key in PEM form: " + *keyFile};
        return failure.code;
    }
    // Plain mode prints only the signature, ready to paste into the update page.
    if (c.flags.count("json") > 0) {
        nlohmann::ordered_json out;
        out["archive"] = c.positional[0];
        out["signature"] = *signature;
        std::cout << out.dump(2) << '\n';
    } else {
        std::cout << *signature << '\n';
    }
    return 0;
}

// What the unpacker does to an update archive, without a window: the signature (when given),
// then the checks of every entry, then the unpacking. Anything refused writes nothing.
int runUnpack(const Command& c, Failure& failure) {
    const std::string& archiveName = c.positional[0];
    const std::filesystem::path destination = c.positional[1];
    const std::optional<std::string> signature = option(c, "signature");
    const std::optional<std::string> keyFile = option(c, "public-key");
    // A key file without a signature would check nothing, so it is a usage error.
    if (keyFile && !signature) {
        failure = {kUsageError, "--public-key needs --signature"};
        return failure.code;
    }
    const FileReadResult archive = ReadFileWithReason(archiveName);
    if (archive.error != FileReadError::None) {
        failure = fileFailure(archive.error, archiveName);
        return failure.code;
    }
    // The program's built-in public key is used unless --public-key names a file.
    std::string publicKey(BuiltInUpdatePublicKey());
    if (keyFile) {
        const FileReadResult key = ReadFileWithReason(*keyFile);
        if (key.error != FileReadError::None) {
            failure = fileFailure(key.error, *keyFile);
            return failure.code;
        }
        publicKey = key.bytes;
    }
    std::error_code ec;
    // The destination must already exist as a folder. The error_code form keeps a filesystem error
    // from throwing, and such an error counts as not a folder.
    if (!std::filesystem::is_directory(destination, ec)) {
        failure = {kInputError, "not a folder: " + c.positional[1]};
        return failure.code;
    }
    // Without --signature the archive is unpacked unverified. With one, a mismatch stops before
    // UnpackUpdateArchive is called.
    if (signature && !VerifyUpdateArchive(archive.bytes, *signature, publicKey)) {
        failure = {kInputError,
                   "the signature does not match the archive, nothing written: " + archiveName};
        return failure.code;
    }
    const UnpackResult result = UnpackUpdateArchive(archive.bytes, destination);
    if (!result.ok()) {
        failure = {kInputError, "archive refused, nothing written: " +
                                    std::string(ArchiveProblemText(result.problem)) +
                                    (result.entry.empty() ? "" : ": " + result.entry)};
        return failure.code;
    }
    if (c.flags.count("json") > 0) {
        nlohmann::ordered_json out;
        out["archive"] = archiveName;
        out["directory"] = c.positional[1];
        // True only when a signature was given, since a failed check has already returned.
        out["verified"] = signature.has_value();
        out["files"] = result.written;
        std::cout << out.dump(2) << '\n';
        return 0;
    }
    for (const std::string& name : result.written) {
        std::cout << name << '\n';
    }
    return 0;
}

// One entry per command main can run; main matches the name and uses the rest to parse and check
// the arguments.
struct Subcommand {
    const char* name;
    size_t arguments;  // positional arguments it takes
    const char* needs; // how the usage message names them
    // The option names parseCommand accepts, without the leading "--": value options first, then
    // bare flags.
    std::vector<std::string> valueOptions;
    std::vector<std::string> flagOptions;
    int (*run)(const Command&, Failure&);
};

// Built once, on the first call. main compares names exactly, so the shelf commands carry their
// second word after a single space.
const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> list = {
        {"rule", 2, "SECTION and KEY", {"site", "default"}, {}, runRule},
        {"cut", 3, "FILE, START and END", {}, {}, runCut},
        {"filter", 1, "FILE", {}, {}, runFilter},
        {"filter-list", 0, "nothing more", {"site", "set"}, {"json"}, runFilterList},
        {"match", 2, "PATTERN and FILE", {}, {"json"}, runMatch},
        {"chapter", 1, "ADDRESS", {"site"}, {"json"}, runChapter},
        {"directory", 1, "ADDRESS", {"site"}, {"json"}, runDirectory},
        {"book", 1, "ADDRESS", {"site"}, {"json"}, runBook},
        {"search", 1, "KEYWORD", {"site", "by", "page"}, {"json"}, runSearch},
        {"update-check", 0, "nothing more", {"address"}, {"json"}, runUpdateCheck},
        {"notice", 0, "nothing more", {"address"}, {"json"}, runNotice},
        {"category", 1, "ID or NAME", {"page"}, {"json"}, runCategory},
        {"txt", 1, "FILE", {"page"}, {"json"}, runTxt},
        {"shelf list", 0, "nothing more", {}, {"json"}, runShelfList},
        {"shelf add", 1, "ADDRESS", {"site"}, {"json"}, runShelfAdd},
        {"shelf delete", 1, "TITLE", {}, {"json"}, runShelfDelete},
        {"shelf refresh", 0, "nothing more", {}, {"json"}, runShelfRefresh},
        {"update-sign", 1, "ARCHIVE", {"key"}, {"json"}, runUpdateSign},
        {"unpack", 2, "ARCHIVE and DIR", {"signature", "public-key"}, {"json"}, runUnpack},
        {"fetch",
         1,
         "URL",
         {"method", "data", "header", "proxy", "timeout"},
         {"show-headers", "utf8"},
         runFetch},
    };
    return list;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The path overrides are taken out of args before anything else, so the words that remain
    // begin with the command.
    const PathOverrides overrides = TakePathOverrides(args);
    if (!overrides.error.empty()) {
        std::cerr << "lanxi: " << overrides.error << "\n" << kUsage;
        return kUsageError;
    }
    ConfigurePaths(overrides);
    // --help and -h count only as the first word and exit with 0; no words at all is a usage
    // error.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cerr << kUsage;
        return args.empty() ? kUsageError : 0;
    }
    // "shelf" takes a second word: shelf list, shelf add, shelf delete, shelf refresh.
    std::string name = args[0];
    size_t wordsUsed = 1;
    if (name == "shelf") {
        // A missing second word, or an option in its place, is refused before the lookup.
        if (args.size() < 2 || args[1].rfind("--", 0) == 0) {
            std::cerr << "lanxi shelf: shelf needs list, add, delete or refresh\n" << kUsage;
            return kUsageError;
        }
        name += " " + args[1];
        wordsUsed = 2;
    }
    for (const Subcommand& sub : subcommands()) {
        if (name != sub.name) {
            continue;
        }
        std::string error;
        // Parsing starts after the one or two command words.
        auto command =
            parseCommand({args.begin() + static_cast<std::ptrdiff_t>(wordsUsed), args.end()},
                         sub.valueOptions, sub.flagOptions, error);
        if (!command) {
            std::cerr << "lanxi " << sub.name << ": " << error << "\n" << kUsage;
            return kUsageError;
        }
        // The positional count must match exactly; extra words are a usage error, not ignored.
        if (command->positional.size() != sub.arguments) {
            std::cerr << "lanxi " << sub.name << ": " << sub.name << " needs " << sub.needs << "\n"
                      << kUsage;
            return kUsageError;
        }
        Failure failure{0, {}};
        int code = sub.run(*command, failure);
        if (code != 0) {
            std::cerr << "lanxi " << sub.name << ": " << failure.message << "\n";
            // The usage text follows only usage errors; input failures print just their message.
            if (code == kUsageError) {
                std::cerr << kUsage;
            }
        }
        std::cout.flush();
        return code;
    }
    std::cerr << "lanxi: unknown command: " << name << "\n" << kUsage;
    return kUsageError;
}
