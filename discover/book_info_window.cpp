/*
 * Shows one book's information page in a window and hands the reader the book's directory or
 * newest chapter. ShowBookInformation clears the window, takes a new request number and fetches
 * the page on a detached thread; bookArrived fills the captions and starts a second thread for the
 * cover, whose bytes reach coverArrived. Both results come back through PostToWindowThread and are
 * dropped if the window is gone or a newer request has started. The two reading buttons copy what
 * they need, leave the window through LeaveBookWindow and then call the reader.
 */
#include "discover/book_info_window.h"

#include "discover/book_page.h"
#include "net/http_client.h"
#include "net/url.h"
#include "platform/control_text_ui.h"
#include "platform/threads.h"
#include "platform/window_thread_ui.h"
#include "reader/reader_commands.h"
#include "rules/site_page.h"
#include "text/gbk_text.h"
#include "ui/button_skin.h"

#include "ui_book_info_window.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <initializer_list>

namespace lanxi {

namespace {

const QString kReadingTitle = QStringLiteral("正在读取...");
const QString kBusyText = QStringLiteral("正在更新数据,请稍后......");
const QString kCoverBusyText = QStringLiteral("正在更新图片，请稍后。。。");

// Keeps each caption level with its value whatever the font: a later caption's line is as tall
// as the step between its value's centre and the previous one's (text sits at the line's foot).
void alignCaptions(QLabel* captions, std::initializer_list<const QWidget*> values) {
    const QStringList lines = captions->text().split(QLatin1Char('\n'));
    const int lineHeight = QFontMetrics(captions->font()).height();
    // Example: captions at y 100 with a 20-pixel line put the first centre at 110; a value at y
    // 130, 20 high, centres at 140, so its caption line gets line-height 30px. Values beyond the
    // caption lines get empty paragraphs, and caption lines beyond the values are dropped.
    int previousCentre = captions->y() + lineHeight / 2;
    QString html;
    qsizetype i = 0;
    for (const QWidget* value : values) {
        const QString caption = i < lines.size() ? lines[i].toHtmlEscaped() : QString();
        if (i == 0) {
            html +=
                QStringLiteral("<p style=\"margin-top:0; margin-bottom:0\">%1</p>").arg(caption);
        } else {
            const int centre = value->y() + value->height() / 2;
            html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:0; line-height:%1px\">"
                                   "%2</p>")
                        .arg(centre - previousCentre)
                        .arg(caption);
            previousCentre = centre;
        }
        ++i;
    }
    captions->setTextFormat(Qt::RichText);
    captions->setText(html);
}

} // namespace

BookInfoWindow::BookInfoWindow(ReaderCommands& reader, std::function<void()> hideOthers,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::BookInfoWindow>()), reader_(reader),
      hideOthers_(std::move(hideOthers)) {
    ui_->setupUi(this);
    // Run after setupUi, since the alignment reads the laid-out positions and heights of the value
    // widgets.
    alignCaptions(ui_->标签1,
                  {ui_->标签6, ui_->标签2, ui_->标签3, ui_->标签4, ui_->标签5, ui_->按钮2});
    ApplyButtonSkin(this, WindowStyle());
    connect(ui_->按钮1, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->按钮2, &QPushButton::clicked, this, &BookInfoWindow::ReadBookDirectory);
    connect(ui_->按钮3, &QPushButton::clicked, this, &BookInfoWindow::ReadNewestChapter);
}

BookInfoWindow::~BookInfoWindow() = default;

void BookInfoWindow::ShowBookInformation(const std::string& url, int site) {
    // Each call takes a new number; bookArrived and coverArrived ignore any result carrying an
    // older one.
    const unsigned request = ++request_;
    site_ = site;
    BookWindowRecord_ = BookInfo{};
    // The tag is where ReadBookDirectory later finds the directory address, so it is cleared with
    // the other fields.
    SetTag(ui_->按钮2, "");
    ui_->标签6->setText(kReadingTitle);
    for (QLabel* caption : {ui_->标签2, ui_->标签3, ui_->标签4, ui_->标签5}) {
        caption->clear();
    }
    ui_->编辑框1->clear();
    // An earlier book's cover must not stand beside this one.
    ui_->图片框1->clear();
    ui_->标签7->show();
    ui_->标签8->setText(kBusyText);
    ui_->标签8->show();
    // Both reading buttons stay off until this request's page has been parsed.
    ui_->按钮2->setEnabled(false);
    ui_->按钮3->setEnabled(false);
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();

    const BookPageRules rules = ReadBookPageRules(site);
    const PageCharset charset = ReadPageCharset(site);
    charset_ = charset;
    const std::string address = CompleteSiteAddress(url, rules.siteBase);
    // A worker rather than a waiting fetch: no event loop runs inside this call, so a second
    // call while the first page is on its way only has to drop the first result.
    PrepareWindowThreadPosting();
    // The worker holds only a QPointer, so a result posted after the window is destroyed is
    // discarded.
    QPointer<BookInfoWindow> self(this);
    const bool started = StartDetachedThread([self, request, rules, charset, address] {
        const BookInfo book = ParseBookPage(FetchSitePage(address, charset).text, rules);
        PostToWindowThread([self, request, book] {
            if (self) {
                self->bookArrived(request, book);
            }
        });
    });
    if (!started) {
        // If no thread starts, the window is filled from an empty page, so it does not stay in its
        // busy state.
        bookArrived(request, ParseBookPage({}, rules));
    }
}

void BookInfoWindow::bookArrived(unsigned request, const BookInfo& book) {
    if (request != request_) {
        return;
    }
    BookWindowRecord_ = book;
    SetTag(ui_->按钮2, UrlDirectory(book.newestChapterUrl));
    ui_->标签6->setText(FromGbk(book.title));
    ui_->标签2->setText(FromGbk(book.author));
    ui_->标签3->setText(FromGbk(book.category));
    ui_->标签4->setText(FromGbk(book.status));
    ui_->标签5->setText(FromGbk(book.updateDate));
    ui_->编辑框1->setPlainText(FromGbkLines(book.introduction));

    // A cover address containing noimg.gif counts as no cover: nothing is fetched and the busy
    // text is hidden.
    if (gbk::find(book.coverUrl, "noimg.gif", 1, true) == gbk::kNotFound) {
        ui_->标签8->setText(kCoverBusyText);
        HttpRequest cover;
        cover.url = SiteRequestAddress(book.coverUrl, charset_);
        QPointer<BookInfoWindow> self(this);
        const bool started = StartDetachedThread([self, request, cover] {
            const std::string body = HttpFetch(cover);
            const QByteArray bytes(body.data(), static_cast<qsizetype>(body.size()));
            PostToWindowThread([self, request, bytes] {
                if (self) {
                    self->coverArrived(request, bytes);
                }
            });
        });
        if (!started) {
            // As with the page, a failed start still ends the wait: empty bytes do not decode, so
            // only the busy text goes.
            coverArrived(request, QByteArray());
        }
    } else {
        ui_->标签8->hide();
    }
    // The captions are all the buttons need; the cover may still be on its way.
    ui_->按钮3->setEnabled(!book.newestChapterUrl.empty());
    // The directory button is enabled even when the newest chapter's address, and so the directory
    // taken from it, is empty.
    ui_->按钮2->setEnabled(true);
}

void BookInfoWindow::coverArrived(unsigned request, const QByteArray& bytes) {
    if (request != request_) {
        return;
    }
    QImage picture;
    // Whatever does not decode leaves the placeholder text, never an empty frame.
    if (picture.loadFromData(bytes)) {
        // Scaled to the frame's inner size with its aspect ratio kept, so the whole cover fits.
        const QSize room = ui_->图片框1->contentsRect().size();
        ui_->图片框1->setPixmap(QPixmap::fromImage(
            picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        ui_->标签7->hide();
    }
    ui_->标签8->hide();
}

void BookInfoWindow::LeaveBookWindow() {
    hide();
    if (hideOthers_) {
        hideOthers_();
    }
    reader_.BringUp();
    close();
}

void BookInfoWindow::ReadBookDirectory() {
    // Taken before leaving: the reader's work runs events, and this window may go meanwhile.
    const std::string address = Tag(ui_->按钮2);
    const int site = site_;
    ReaderCommands& reader = reader_;
    LeaveBookWindow();
    reader.LoadDirectory(address, site);
}

void BookInfoWindow::ReadNewestChapter() {
    // Copied before leaving, for the same reason as in ReadBookDirectory.
    const std::string address = BookWindowRecord_.newestChapterUrl;
    const int site = site_;
    ReaderCommands& reader = reader_;
    LeaveBookWindow();
    reader.ReadAddress(address, site);
}

} // namespace lanxi
