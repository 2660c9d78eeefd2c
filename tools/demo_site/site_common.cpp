/*
 * Holds helpers the two novel sites share. Every page builder writes UTF-8 HTML, and Head,
 * SiteHtml and SiteBytes use IsUtf8Twin to choose GBK or UTF-8, so a GBK site and its UTF-8 twin
 * serve the same content. Cover and chapter-picture addresses are built here, and PicturePage
 * parses them back through BookAt and ChapterOfFile, so it answers only addresses of the exact
 * shape the pages write. ChapterBodyHtml and IntroductionHtml give the sites' paragraph markup.
 */
#include "text/gbk_convert.h"
#include "tools/demo_site/gif_image.h"
#include "tools/demo_site/site_pages.h"

namespace lanxi::demo {

namespace {

constexpr std::string_view kIndent = "&nbsp;&nbsp;&nbsp;&nbsp;";
constexpr std::string_view kWatermark = "<span class=\"wartermark\"></span>";

} // namespace

// Give the same naming here as to SiteHtml for the same page, or the tag and the Content-Type
// header disagree; both default to kHeader.
std::string Head(int site, CharsetNaming naming) {
    if (!IsUtf8Twin(site)) {
        return std::string(kHead);
    }
    return naming == CharsetNaming::kMetaOnly
               ? "<html><head><meta charset=\"utf-8\" />"
               : "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=utf-8\" />";
}

Page SiteHtml(int site, std::string_view utf8Html, CharsetNaming naming) {
    if (!IsUtf8Twin(site)) {
        return GbkHtml(utf8Html);
    }
    // With kMetaOnly the Content-Type carries no charset, so only the meta tag names UTF-8.
    return {200, naming == CharsetNaming::kMetaOnly ? "text/html" : "text/html; charset=utf-8",
            std::string(utf8Html)};
}

std::string SiteBytes(int site, std::string_view utf8) {
    return IsUtf8Twin(site) ? std::string(utf8) : Utf8ToGbk(utf8);
}

std::string CoverPath(const Book& book) {
    if (!book.hasCover) {
        return "/images/noimg.gif";
    }
    return "/files/article/image/" + IdPrefix(book.id) + "/" + book.id + "/" + book.id + "s.gif";
}

std::string ChapterPicturePath(const Book& book, int chapter) {
    return "/chapterpic/" + book.id + "/" + std::to_string(ChapterFileNumber(book, chapter)) +
           ".gif";
}

// Answers three shapes: the shared placeholder, a cover whose prefix, id and file name all match a
// book that has one, and a book's single picture chapter. Anything else returns status 0 for the
// caller to turn into not found.
Page PicturePage(int site, const std::vector<std::string>& parts) {
    // The placeholder and the default site's floating front picture share one image.
    if (parts.size() == 2 && parts[0] == "images" &&
        (parts[1] == "noimg.gif" || parts[1] == "front.gif")) {
        return GifPicture(EncodeGif(NoCoverPicture()));
    }
    if (parts.size() == 6 && parts[0] == "files" && parts[1] == "article" && parts[2] == "image") {
        const Book* book = BookAt(site, parts[3], parts[4]);
        if (book && book->hasCover && parts[5] == book->id + "s.gif") {
            return GifPicture(EncodeGif(CoverPicture(LeadingNumber(book->id))));
        }
    }
    if (parts.size() == 3 && parts[0] == "chapterpic") {
        const Book* book = FindBook(site, parts[1]);
        if (book && book->imageChapter > 0 &&
            ChapterOfFile(*book, parts[2], ".gif") == book->imageChapter) {
            return GifPicture(
                EncodeGif(ChapterPicture(ChapterFileNumber(*book, book->imageChapter))));
        }
    }
    return {0, {}, {}};
}

std::string ChapterBodyHtml(const Book& book, int chapter, std::string_view extras) {
    // A picture chapter's body is its image alone; extras and paragraphs are skipped.
    if (chapter == book.imageChapter) {
        return "<img src=\"" + ChapterPicturePath(book, chapter) +
               "\" border=\"0\" class=\"imagecontent\" /><br />";
    }
    std::string html(extras);
    std::vector<std::string> paragraphs = ChapterParagraphs(book, chapter);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        html += kIndent;
        html += paragraphs[i];
        // Added only after the second paragraph, so a one-paragraph chapter carries no watermark.
        if (i == 1) {
            html += kWatermark; // the sites' anti-copy marker, which the filter removes
        }
        html += "<br /><br />";
    }
    return html;
}

std::string IntroductionHtml(const Book& book) {
    std::string html;
    for (const std::string& p : Introduction(book)) {
        html += std::string(kIndent) + p + "<br />";
    }
    return html;
}

// Example: "12.shtml" with suffix ".shtml" gives the digits "12" and the number 12, which must
// print back as exactly "12". "012.shtml", "12a.shtml" and ".shtml" fail that test and give 0.
int ChapterOfFile(const Book& book, std::string_view fileName, std::string_view suffix) {
    if (!EndsWith(fileName, suffix)) {
        return 0;
    }
    std::string_view digits = fileName.substr(0, fileName.size() - suffix.size());
    long long number = LeadingNumber(digits);
    if (number < 0 || std::to_string(number) != digits) {
        return 0;
    }
    return ChapterOfFileNumber(book, number);
}

const Book* BookAt(int site, std::string_view prefix, std::string_view id) {
    const Book* book = FindBook(site, id);
    return book && IdPrefix(book->id) == prefix ? book : nullptr;
}

Page CatalogueHome(int site, std::string_view siteName,
                   std::string (*bookPagePath)(const Book& book)) {
    std::string p;
    Line(p, {Head(site)});
    Line(p, {"<title>", siteName, " - 本地演示站</title></head><body><ul>"});
    for (const Book& b : Catalogue(site)) {
        Line(p, {"<li><a href=\"", bookPagePath(b), "\">", b.title, "</a> ", b.author, "</li>"});
    }
    Line(p, {"</ul></body></html>"});
    return SiteHtml(site, p);
}

} // namespace lanxi::demo
