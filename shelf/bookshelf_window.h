#pragma once
// The bookshelf: the stored bookmarks as a list that marks the books with newer chapters and
// leads to a bookmark's chapter, newest chapter, directory or book page; it deletes
// bookmarks, refreshes one, and refreshes all of them with worker threads. Loaded once, then
// only hidden and shown. Its second page holds the novel search.
#include "shelf/bookmark_refresh.h"
#include "ui/list_skin.h"
#include "ui/window_chrome.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class BookshelfWindow;
}
class QMenu;
class QTreeWidgetItem;

namespace lanxi {

class ReaderCommands;

class BookshelfWindow : public QWidget {
    Q_OBJECT
public:
    // `readerWindow` is brought up, and disabled during a refresh of all bookmarks;
    // `appendLog` writes a line to its activity log (GBK).
    BookshelfWindow(ReaderCommands& reader, QWidget* readerWindow,
                    std::function<void(const std::string&)> appendLog, QPixmap background);
    ~BookshelfWindow() override;

    void LoadBookmarkList();
    void OpenBookmarkChapter();
    void OpenNewestChapter();
    void OpenShelfDirectory();
    void OpenShelfBookPage();
    void DeleteBookmark();
    void RefreshBookmarkInfo();
    void StartBookmarkUpdate();
    void RequestRefreshStop();
    // The search page: a search for the keyword box's text, one result page of it.
    void StartSearch();
    void SearchNovels(int page);
    // Puts the main window's search text into the keyword box and searches.
    void SearchFor(const QString& keyword);
    bool Refreshing() const { return refreshing_; }

    QMenu* contextMenu() const { return 右键菜单_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildContextMenu();
    void ConnectControls();
    void ClickShelfButton();
    void ShowRowMenu(const QPoint& at);
    void ShowResultMenu(const QPoint& at);
    void ShowPaging();
    void EndRefresh();
    QTreeWidgetItem* selectedRow() const;
    // A cell of the current row of the page shown (bookmarks or results), with its site.
    struct RowValue {
        std::string value;
        int site = 0;
    };
    RowValue currentRowValue(int shelfColumn, int searchColumn) const;
    void showBookmarkItems(bool visible);
    bool onSearchPage() const;

    std::unique_ptr<Ui::BookshelfWindow> ui_;
    ReaderCommands& reader_;
    QWidget* readerWindow_;
    std::function<void(const std::string&)> appendLog_;
    WindowBackground background_;
    ListSkin listSkin_;
    QMenu* 右键菜单_ = nullptr;
    BookmarkRefresh refresh_;
    bool refreshing_ = false;
    // SearchKeyword: the text, fixed when a search starts; each page encodes it in the
    // charset of the site it asks.
    std::string searchKeyword_;
    int searchCurrent_ = 0; // SearchPaging of the last result page
    int searchTotal_ = 0;
    bool searching_ = false;
};

} // namespace lanxi
