/*
 * Builds the four demo sites' fixed book lists and derives each book's chapter titles, text, dates
 * and file numbers from a splitmix64 generator seeded by book id, chapter and a purpose number, so
 * the same call always gives the same text. Catalogue builds all four lists on its first call and
 * keeps them for the program's life; FindBook, SearchBooks and the page builders hand out pointers
 * into them. Lists of books become pages through Slice: search results at fixed rows per page,
 * category listings split evenly over three pages.
 */
#include "tools/demo_site/catalogue.h"

#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace lanxi::demo {

namespace {

// A small fixed vocabulary; every text of the sites is put together from it.
constexpr std::array kSubjects{"少年", "老人", "书生", "掌柜", "少女", "剑客", "渔夫", "先生"};
constexpr std::array kPlaces{"山门", "古道", "渡口", "书院", "长街",
                             "石桥", "城楼", "竹林", "江边", "小院"};
constexpr std::array kEvents{"初见", "夜话", "论剑", "听雨", "归来", "远行",
                             "问路", "重逢", "别离", "试炼", "闲谈", "夜行"};
constexpr std::array kActions{"静静地望着", "慢慢走向",   "低头看着",
                              "抬手指向",   "回头望了望", "轻轻拂过"};
constexpr std::array kObjects{"远处的灯火", "门前的老树", "天边的流云", "桌上的旧书",
                              "檐下的风铃", "河面的月光", "墙角的青苔"};
constexpr std::array kFeelings{"心中一片安宁", "不知在想些什么", "忽然笑了起来",
                               "久久没有说话", "眉头渐渐舒展",   "觉得这一天格外漫长"};
constexpr std::array kQuotes{"今晚的月色真好",   "明日还要早些起程", "这条路我走过许多回",
                             "书里说的未必都对", "等雨停了再走吧",   "茶要趁热喝"};
constexpr std::array kWeathers{"夜风", "细雨", "晨雾", "暮色", "初雪", "春风"};

// Filler books: enough titles and authors that searches and listings run over several pages.
constexpr std::array kTitleHeads{"青锋", "烟雨", "孤城", "长夜", "流云", "寒江", "紫竹"};
constexpr std::array kTitleTails{"传", "记", "录", "志", "行", "谣"};
constexpr std::array kAuthors{"青云客", "南山樵夫", "墨白", "听潮生", "北辰", "白石"};
// Listing numbers the fillers cycle through; each must have a name in CategoryName and appear in
// CategoryNumbers.
constexpr std::array kCategories{3, 17, 25, 9, 12, 1, 7};
// With 7 heads and 6 tails, 42 fillers give 42 distinct titles.
constexpr int kFillerBooks = 42;

// What the twins add to chapter titles and chapter text: characters outside GBK (CJK
// extension B and an emoji, each four bytes in GB18030).
constexpr char kRareMark[] = "𪚥";
constexpr char kRareSentence[] = "石上刻着𠀀与𪚥两个字，旁边画了一个😀。";

// splitmix64: tiny, well mixed, and the same on every platform.
class TextRandom {
public:
    // The purpose number keeps chapter titles (1), chapter text (2) and introductions (3) of the
    // same book and chapter on separate streams, so changing how one is drawn does not shift the
    // others.
    TextRandom(const Book& book, int chapter, int purpose)
        : state_(static_cast<std::uint64_t>(LeadingDigits(book.id)) * 1'000'003ULL +
                 static_cast<std::uint64_t>(chapter) * 7919ULL +
                 static_cast<std::uint64_t>(purpose)) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must be positive; the remainder gives 0..n-1, with negligible bias for these small table
    // sizes.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    template <typename Words> std::string pick(const Words& words) {
        return words[static_cast<size_t>(below(static_cast<int>(words.size())))];
    }

    static long long LeadingDigits(std::string_view id) {
        long long n = 0;
        for (char c : id) {
            // Every byte is taken as a digit, so this relies on ids holding only decimal digits:
            // "1234" gives 1234.
            n = n * 10 + (c - '0');
        }
        return n;
    }

private:
    std::uint64_t state_;
};

std::string Sentence(TextRandom& random) {
    // Cases 0 and 1 share the narrative form, so it comes up about half the time; case 2 is the
    // only one that writes &ldquo;/&rdquo; quotes.
    switch (random.below(4)) {
    case 0:
    case 1:
        return random.pick(kSubjects) + "在" + random.pick(kPlaces) + random.pick(kActions) +
               random.pick(kObjects) + "，" + random.pick(kFeelings) + "。";
    case 2:
        return random.pick(kSubjects) + "说道：&ldquo;" + random.pick(kQuotes) + "。&rdquo;";
    default:
        return random.pick(kWeathers) + "掠过" + random.pick(kPlaces) + "，" +
               random.pick(kObjects) + "显得格外安静。";
    }
}

std::string Paragraph(TextRandom& random) {
    std::string text;
    // Two to four sentences.
    int sentences = 2 + random.below(3);
    for (int i = 0; i < sentences; ++i) {
        text += Sentence(random);
    }
    return text;
}

std::vector<Book> FeaturedBooks(int site) {
    if (site == kKanshuzhanUtf8) {
        return {
            {"3456", "沧海𠀀行舟", "听潮生", 12, 3050, false, 0, true},
            {"4321", "雪夜😀归人", "北辰𪚥", 1, 15, true, 0, false},
            {"6789", "云间𪚥画卷", "墨白", 7, 8, false, 2, true},
            {"96", "灯下𠀀旧事", "听潮生", 3, 5, true, 0, false},
        };
    }
    if (site == kRdzwUtf8) {
        return {
            {"1234", "星河𠀀长歌", "青云客", 3, 3200, false, 0, true},
            {"2445", "竹林😀听雨", "南山樵夫", 17, 12, true, 0, false},
            {"5678", "画中𪚥山水", "墨白", 25, 9, false, 3, true},
            {"789", "小镇来信", "青云客", 9, 6, true, 0, false},
        };
    }
    if (site == kKanshuzhan) {
        return {
            {"3456", "沧海行舟", "听潮生", 12, 3050, false, 0, true},
            {"4321", "雪夜归人", "北辰", 1, 15, true, 0, false},
            {"6789", "云间画卷", "墨白", 7, 8, false, 2, true},
            {"96", "灯下旧事", "听潮生", 3, 5, true, 0, false},
        };
    }
    return {
        {"1234", "星河长歌", "青云客", 3, 3200, false, 0, true},
        {"2445", "竹林听雨", "南山樵夫", 17, 12, true, 0, false},
        {"5678", "画中山水", "墨白", 25, 9, false, 3, true},
        {"789", "小镇来信", "青云客", 9, 6, true, 0, false},
    };
}

std::vector<Book> BuildCatalogue(int site) {
    std::vector<Book> books = FeaturedBooks(site);
    // Twins take their shape site's filler ids, so twin and original share every filler id; the
    // featured ids already match.
    int firstFillerId = ShapeOf(site) == kKanshuzhan ? 5100 : 1100;
    for (int i = 0; i < kFillerBooks; ++i) {
        Book b;
        b.id = std::to_string(firstFillerId + i);
        b.title = std::string(kTitleHeads[i % kTitleHeads.size()]) +
                  kTitleTails[static_cast<size_t>(i) / kTitleHeads.size()];
        b.author = kAuthors[i % kAuthors.size()];
        // 3 and 7 share no factor, so i * 3 walks every category index; the 42 fillers give each
        // category exactly 6 books.
        b.category = kCategories[static_cast<size_t>(i * 3) % kCategories.size()];
        // 20 to 24 chapters, far below 10000, so chapter file numbers never run into the next
        // book's.
        b.chapterCount = 20 + i % 5;
        b.finished = i % 3 == 0;
        b.hasCover = i % 2 == 0;
        books.push_back(std::move(b));
    }
    // Set after the fillers so the featured books, which leave site at its default, carry it too;
    // ChapterTitle and ChapterParagraphs read it to add the twins' rare characters.
    for (Book& b : books) {
        b.site = site;
    }
    return books;
}

std::string Printf2(const char* format, int a, int b) {
    char buffer[32];
    // Output longer than 31 bytes is truncated; the formats used here stay well inside.
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

BookListPage Slice(const std::vector<const Book*>& books, long long page, int pageCount,
                   bool evenSplit, int rowsPerPage) {
    BookListPage out;
    // An empty list returns current and total 0 before the clamp, which would misbehave with a
    // page count of 0.
    if (books.empty()) {
        return out;
    }
    long long n = static_cast<long long>(books.size());
    out.total = pageCount;
    out.current = static_cast<int>(std::clamp(page, 1LL, static_cast<long long>(pageCount)));
    // Even split: 46 books over 3 pages give rows 0..15, 15..30 and 30..46, so every row lands on
    // exactly one page.
    long long first = evenSplit ? (out.current - 1) * n / pageCount
                                : static_cast<long long>(out.current - 1) * rowsPerPage;
    long long last = evenSplit ? out.current * n / pageCount
                               : std::min(n, static_cast<long long>(out.current) * rowsPerPage);
    out.rows.assign(books.begin() + first, books.begin() + last);
    return out;
}

} // namespace

bool IsUtf8Twin(int site) {
    return site == kRdzwUtf8 || site == kKanshuzhanUtf8;
}

int ShapeOf(int site) {
    return site == kKanshuzhan || site == kKanshuzhanUtf8 ? kKanshuzhan : kRdzw;
}

const std::vector<Book>& Catalogue(int site) {
    // Function-local statics: all four lists are built together on the first call, once even under
    // concurrent calls, and stay at fixed addresses, so Book pointers handed out remain valid.
    static const std::vector<Book> rdzw = BuildCatalogue(kRdzw);
    static const std::vector<Book> kanshuzhan = BuildCatalogue(kKanshuzhan);
    static const std::vector<Book> rdzwUtf8 = BuildCatalogue(kRdzwUtf8);
    static const std::vector<Book> kanshuzhanUtf8 = BuildCatalogue(kKanshuzhanUtf8);
    switch (site) {
    case kKanshuzhan:
        return kanshuzhan;
    case kRdzwUtf8:
        return rdzwUtf8;
    case kKanshuzhanUtf8:
        return kanshuzhanUtf8;
    // Any site number not listed falls back to the default site's books.
    default:
        return rdzw;
    }
}

const Book* FindBook(int site, std::string_view id) {
    for (const Book& b : Catalogue(site)) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

std::string IdPrefix(std::string_view id) {
    // "1234" gives "1"; "96" gives "0".
    return id.size() >= 4 ? std::string(id.substr(0, 1)) : std::string("0");
}

long long ChapterFileNumber(const Book& book, int chapter) {
    // "1234", chapter 5 gives 12340005.
    return TextRandom::LeadingDigits(book.id) * 10000 + chapter;
}

int ChapterOfFileNumber(const Book& book, long long fileNumber) {
    long long chapter = fileNumber - TextRandom::LeadingDigits(book.id) * 10000;
    // Numbers outside 1..chapterCount, including another book's, give 0.
    return chapter >= 1 && chapter <= book.chapterCount ? static_cast<int>(chapter) : 0;
}

std::string ChapterTitle(const Book& book, int chapter) {
    TextRandom random(book, chapter, 1);
    std::string title =
        "第" + std::to_string(chapter) + "章 " + random.pick(kPlaces) + random.pick(kEvents);
    if (IsUtf8Twin(book.site)) {
        // The first space is the one after "章", so "第3章 古道夜话" becomes "第3章 𪚥古道夜话".
        title.insert(title.find(' ') + 1, kRareMark);
    }
    return title;
}

std::vector<std::string> ChapterParagraphs(const Book& book, int chapter) {
    TextRandom random(book, chapter, 2);
    // Eight to thirteen paragraphs.
    std::vector<std::string> paragraphs(static_cast<size_t>(8 + random.below(6)));
    for (std::string& p : paragraphs) {
        p = Paragraph(random);
    }
    if (IsUtf8Twin(book.site)) {
        paragraphs.front() = kRareSentence + paragraphs.front();
    }
    return paragraphs;
}

std::vector<std::string> Introduction(const Book& book) {
    TextRandom random(book, 0, 3);
    return {"《" + book.title + "》讲的是一位" + random.pick(kSubjects) + "从" +
                random.pick(kPlaces) + "出发的故事。" + Paragraph(random),
            "本书是本地演示站点生成的示例文字，只供试用阅读器。"};
}

std::string UpdateDate(const Book& book) {
    long long n = TextRandom::LeadingDigits(book.id);
    // Days stop at 28 so every month gives a valid date; id 1234 gives "2024-11-03".
    return Printf2("2024-%02d-%02d", static_cast<int>(1 + n % 12), static_cast<int>(1 + n % 28));
}

std::string ChapterTime(const Book& book, int chapter) {
    // Consecutive chapters are consecutive days on a calendar of twelve 28-day months, so times
    // rise with the chapter; id 1234, chapter 1 gives day 34, that is "2020-02-07 18:00:00".
    int day = static_cast<int>(TextRandom::LeadingDigits(book.id) % 100) + chapter - 1;
    std::string date = Printf2("%04d-%02d", 2020 + day / 336, 1 + day / 28 % 12);
    return date + Printf2("-%02d %02d:00:00", 1 + day % 28, 8 + day % 12);
}

std::string StatusText(const Book& book) {
    return book.finished ? "已完成" : "连载中";
}

std::string WordCount(const Book& book) {
    return std::to_string(book.chapterCount * 3) + "K";
}

std::string CategoryName(int category) {
    switch (category) {
    case 3:
        return "玄幻魔法";
    case 17:
        return "武侠修真";
    case 25:
        return "都市言情";
    case 9:
        return "异术超能";
    case 12:
        return "架空历史";
    case 1:
        return "科幻灵异";
    case 7:
        return "网游竞技";
    default:
        // Category 0 and any unknown number fall here.
        return "全部小说";
    }
}

const std::vector<int>& CategoryNumbers() {
    // 0 plus each number of kCategories, in ascending order.
    static const std::vector<int> numbers{0, 1, 3, 7, 9, 12, 17, 25};
    return numbers;
}

std::vector<const Book*> SearchBooks(int site, SearchField field, std::string_view keyword) {
    std::vector<const Book*> found;
    if (keyword.empty()) {
        return found;
    }
    for (const Book& b : Catalogue(site)) {
        const std::string& utf8 = field == SearchField::kTitle ? b.title : b.author;
        // UTF-8 never matches inside a character, so a plain search is enough there.
        const bool hit = IsUtf8Twin(site) ? utf8.find(keyword) != std::string::npos
                                          : gbk::find(Utf8ToGbk(utf8), keyword) != gbk::kNotFound;
        if (hit) {
            found.push_back(&b);
        }
    }
    return found;
}

BookListPage SearchResultPage(const std::vector<const Book*>& found, long long page) {
    // Rounds up: 7 hits give 2 pages; no hits give 0, which Slice turns into an empty page.
    int pages = static_cast<int>((found.size() + kSearchRowsPerPage - 1) / kSearchRowsPerPage);
    return Slice(found, page, pages, false, kSearchRowsPerPage);
}

BookListPage CategoryListingPage(int site, int category, long long page) {
    std::vector<const Book*> books;
    for (const Book& b : Catalogue(site)) {
        if (category == 0 || b.category == category) {
            books.push_back(&b);
        }
    }
    // Every real category holds at least 6 books, so only a number with no books, or too few to
    // fill three pages, ends here.
    if (books.size() < static_cast<size_t>(kListingPages)) {
        return {}; // an unknown category: an empty listing
    }
    return Slice(books, page, kListingPages, true, 0);
}

} // namespace lanxi::demo
