#pragma once
// The page builders of the three hosts and the pieces the two novel sites share.
#include "tools/demo_site/catalogue.h"
#include "tools/demo_site/page.h"

#include <string>
#include <string_view>
#include <vector>

namespace lanxi::demo {

// `site` is the original (GBK) or its UTF-8 twin.
Page RdzwPage(const PageRequest& request, int site);
Page KanshuzhanPage(const PageRequest& request, int site);

// How a twin's page names its charset: in the Content-Type header and an http-equiv tag, or
// only in a <meta charset> tag. The original sites always name GBK in both.
enum class CharsetNaming { kHeader, kMetaOnly };
// The opening of every page of the site: its charset declaration.
std::string Head(int site, CharsetNaming naming = CharsetNaming::kHeader);
// A page written in UTF-8 as the site serves it: GBK on the originals, UTF-8 on the twins.
Page SiteHtml(int site, std::string_view utf8Html, CharsetNaming naming = CharsetNaming::kHeader);
// Text in the site's charset, for the percent-encoded parts of its links.
std::string SiteBytes(int site, std::string_view utf8);
// What the maker's update page announces. A version newer than the program's also offers the
// signed demo archive (served at /update.zip); otherwise archive and signature are empty.
struct UpdateOffer {
    std::string version;
    std::string downloadMode; // "打开网页" or "下载文件" (UTF-8)
    bool forced = false;
    std::string archive;
    std::string signature; // base64
};
// The maker's update-information and announcement pages, and the update archive.
Page MakerPage(const PageRequest& request, const UpdateOffer& offer);

// Covers, the no-cover placeholder and chapter pictures; empty status (0) when the path
// names none of them.
Page PicturePage(int site, const std::vector<std::string>& parts);
// Root-relative addresses of a book's cover (or the placeholder) and of a picture chapter.
std::string CoverPath(const Book& book);
std::string ChapterPicturePath(const Book& book, int chapter);

// Chapter text as the sites mark it up: &nbsp; indents, <br /> breaks, a watermark span, or
// a root-relative <img> for a picture chapter. `extras` go in front of the text (the default
// site's notice and front picture).
std::string ChapterBodyHtml(const Book& book, int chapter, std::string_view extras);
// The list of every book of a site, for people browsing the demo; `bookPagePath` gives the
// site's address of a book's information page.
Page CatalogueHome(int site, std::string_view siteName,
                   std::string (*bookPagePath)(const Book& book));

// The introduction with the same markup.
std::string IntroductionHtml(const Book& book);

// The book and chapter a "<book dir>/<file number><suffix>" address names; chapter 0 when the
// file is not one of the book's chapters.
int ChapterOfFile(const Book& book, std::string_view fileName, std::string_view suffix);

// A book named by "<%id1%>/<%id%>" in an address; null when either part is wrong.
const Book* BookAt(int site, std::string_view prefix, std::string_view id);

} // namespace lanxi::demo
