#include "shelf/add_bookmark_ui.h"

#include "discover/book_page_ui.h"
#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "rules/site_rules.h"
#include "shelf/add_bookmark.h"
#include "ui/html_box.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lanxi {

void AddBookmark(ReaderContext& reader, const std::function<void()>& reloadShelf) {
    const ReaderControls& ui = reader.controls;
    // The window keeps working while the book page loads: a second add waits its turn.
    if (reader.reading.addingBookmark) {
        return;
    }
    reader.reading.addingBookmark = true;
    // Enabled again only when another chapter is shown: one chapter, one bookmark.
    ui.bookmarkButton->setEnabled(false);
    // The chapter as it is now: a read started during the fetch changes the tags.
    const BookmarkChapter chapter{Tag(ui.readButton), Tag(ui.bookmarkButton), Tag(ui.addressBox)};
    const std::string currentAddress = ToGbk(ui.addressBox->text());
    const int site = BookmarkSite(currentAddress);
    reader.reading.currentSiteIndex = site;
    const std::string siteText = site == 1 ? "1" : "0";
    const BookPageAddress page = BookPageUrl(reader.reading.urlBookId, siteText, true);
    const BookInfo book = ScrapeBookPageWaiting(page.url, site);

    const BookmarkOutcome outcome = StoreBookmark(chapter, site, book);
    reader.reading.addingBookmark = false;
    if (outcome.result == BookmarkResult::Full) {
        AppDialogs().message(ui.window, FromGbk(ShelfFullMessage()), QString(),
                             MessageIcon::Information);
    } else {
        ui.pageView->hide();
        ui.readingPane->setPlainText(FromGbkLines(outcome.paneText));
    }
    if (reloadShelf) {
        reloadShelf();
    }
}

} // namespace lanxi
