#pragma once
// The category browser: a fixed tree of the default site's categories and the site's listing
// of the chosen one, page by page; a listed book leads to its directory in the reader or to
// its information window. Made once, then only hidden and shown.
#include "ui/list_skin.h"
#include "ui/window_chrome.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class CategoryWindow;
}
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace lanxi {

class ReaderCommands;

class CategoryWindow : public QWidget {
    Q_OBJECT
public:
    // `readerWindow` is brought up when the browser closes or hands a book to the reader;
    // `rememberBook` receives the book number of a book page opened from here (GBK), for the
    // reader's book-page button.
    CategoryWindow(ReaderCommands& reader, QWidget* readerWindow, QPixmap background,
                   std::function<void(const std::string& bookNumber)> rememberBook = {});
    ~CategoryWindow() override;

    // Loads page `page` (below 1 means 1) of the current category into the list.
    void LoadCategoryPage(int page);
    void OpenCategoryDirectory();
    void OpenCategoryBookPage();

    int categoryId() const { return CategoryId_; }
    int currentPage() const { return pagingCurrent_; }
    int totalPages() const { return pagingTotal_; }
    bool loading() const { return loading_; }
    QTreeWidget* list() const;
    QTreeWidget* tree() const;
    QMenu* contextMenu() const { return 右键菜单2_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillCategoryTree();
    void BuildContextMenu();
    void ConnectControls();
    void ChooseCategory(QTreeWidgetItem* item);
    void ShowRowMenu(const QPoint& at);
    void ShowPagingButtons();
    // Hides the browser and brings the reader up.
    void LeaveForReader();
    QTreeWidgetItem* listedBook() const;

    std::unique_ptr<Ui::CategoryWindow> ui_;
    ReaderCommands& reader_;
    QWidget* readerWindow_;
    WindowBackground background_;
    std::function<void(const std::string&)> rememberBook_;
    ListSkin listSkin_;
    QMenu* 右键菜单2_ = nullptr;
    int CategoryId_ = 0;
    int pagingCurrent_ = 0; // CategoryPaging of the last page loaded
    int pagingTotal_ = 0;
    bool loading_ = false;
};

} // namespace lanxi
