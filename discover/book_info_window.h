#pragma once
#include "reader/book_info.h"
#include "rules/site_page.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class BookInfoWindow;
}
class QByteArray;

namespace lanxi {

class ReaderCommands;

// A book's information page: captions, cover, introduction, and the way on to its directory
// or its newest chapter in the reader. The page and the cover are fetched on worker threads;
// a newer ShowBookInformation supersedes an older one, whose results are dropped.
class BookInfoWindow : public QWidget {
    Q_OBJECT
public:
    // `hideOthers` hides the other windows of the program when the reader takes over.
    BookInfoWindow(ReaderCommands& reader, std::function<void()> hideOthers = {},
                   QWidget* parent = nullptr);
    ~BookInfoWindow() override;

    void ShowBookInformation(const std::string& url, int site);
    // Hides this window and the others, brings the reader up and closes this window.
    void LeaveBookWindow();

    const BookInfo& record() const { return BookWindowRecord_; }
    int site() const { return site_; }

private:
    void bookArrived(unsigned request, const BookInfo& book);
    void coverArrived(unsigned request, const QByteArray& bytes);
    void ReadBookDirectory();
    void ReadNewestChapter();

    std::unique_ptr<Ui::BookInfoWindow> ui_;
    ReaderCommands& reader_;
    std::function<void()> hideOthers_;
    BookInfo BookWindowRecord_;
    int site_ = 0;
    PageCharset charset_;  // the book's site's, for the cover's address
    unsigned request_ = 0; // the ShowBookInformation whose results are still wanted
};

} // namespace lanxi
