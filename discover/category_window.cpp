#include "discover/category_window.h"

#include "discover/category_page.h"
#include "net/url.h"
#include "platform/control_text_ui.h"
#include "platform/event_wait_ui.h"
#include "reader/reader_commands.h"
#include "rules/site_page_ui.h"
#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "ui/window_chrome.h"
#include "ui_category_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace lanxi {

using namespace literals;

namespace {

// Columns of the listing.
enum Column {
    kId = 0,
    kTitle = 1,
    kNewestChapter = 2,
    kStatusAndDate = 3,
    kAuthor = 4,
    kBookPageUrl = 5,
    kNewestUrl = 6,
};
constexpr int kWidths[] = {0, 100, 220, 120, 80, 0, 0};

std::string cell(const QTreeWidgetItem* row, int column) {
    return row ? ToGbk(row->text(column)) : std::string();
}

} // namespace

CategoryWindow::CategoryWindow(ReaderCommands& reader, QWidget* readerWindow, QPixmap background,
                               std::function<void(const std::string&)> rememberBook)
    : ui_(std::make_unique<Ui::CategoryWindow>()), reader_(reader), readerWindow_(readerWindow),
      background_(std::move(background)), rememberBook_(std::move(rememberBook)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("分类查看  -  岚溪小说阅读器"));
    setFixedSize(734, 488);
    StyleTitleBar(ui_->标题栏);
    AttachTitleBar(ui_->标题栏, TitleBarKind::SecondaryWindow);

    QTreeWidget* list = ui_->超级列表框1;
    for (int c = 0; c < static_cast<int>(std::size(kWidths)); ++c) {
        list->setColumnWidth(c, kWidths[c]);
        // Width 0: the column holds its value and does not show.
        list->setColumnHidden(c, kWidths[c] == 0);
    }
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    FillCategoryTree();
    ui_->标签1->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255, 255, 255, 220); color: rgb(0, 64, 128);"
                       " border: 1px solid rgb(26, 138, 214); }"));
    BuildContextMenu();
    ConnectControls();

    // What the window does when it is created: the list skin, then up over the reader's middle.
    listSkin_.attach(list);
    if (readerWindow_) {
        move(readerWindow_->geometry().center() - rect().center());
    }
    ShowAppWindow(this, readerWindow_, false);
}

CategoryWindow::~CategoryWindow() = default;

QTreeWidget* CategoryWindow::list() const {
    return ui_->超级列表框1;
}

QTreeWidget* CategoryWindow::tree() const {
    return ui_->树型框1;
}

void CategoryWindow::FillCategoryTree() {
    QTreeWidget* tree = ui_->树型框1;
    const std::vector<CategoryItem>& items = CategoryItems();
    auto* root = new QTreeWidgetItem(tree, {FromGbk(items.front().name)});
    for (size_t i = 1; i < items.size(); ++i) {
        new QTreeWidgetItem(root, {FromGbk(items[i].name)});
    }
    // A double click chooses a category; it must not fold the tree away.
    tree->setExpandsOnDoubleClick(false);
    tree->expandAll();
}

void CategoryWindow::BuildContextMenu() {
    右键菜单2_ = new QMenu(QStringLiteral("右键菜单2"), this);
    右键菜单2_->setObjectName(QStringLiteral("右键菜单2"));
    struct Item {
        const char* name;
        void (CategoryWindow::*command)();
    } items[] = {
        {"取消", nullptr},
        {"打开目录", &CategoryWindow::OpenCategoryDirectory},
        {"打开书页", &CategoryWindow::OpenCategoryBookPage},
        {nullptr, nullptr},
        {"关闭", nullptr},
    };
    for (const Item& item : items) {
        if (!item.name) {
            右键菜单2_->addSeparator();
            continue;
        }
        QAction* action = 右键菜单2_->addAction(QString::fromUtf8(item.name));
        action->setObjectName(QStringLiteral("菜单") + QString::fromUtf8(item.name));
        if (item.command) {
            // Queued: the command runs after the menu has closed.
            connect(action, &QAction::triggered, this, item.command, Qt::QueuedConnection);
        }
    }
}

void CategoryWindow::ConnectControls() {
    connect(ui_->树型框1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ChooseCategory(item); });
    connect(ui_->超级列表框1, &QTreeWidget::itemDoubleClicked, this,
            &CategoryWindow::OpenCategoryDirectory);
    connect(ui_->超级列表框1, &QWidget::customContextMenuRequested, this,
            &CategoryWindow::ShowRowMenu);
    connect(ui_->按钮1, &QPushButton::clicked, this, [this] { LoadCategoryPage(1); });
    connect(ui_->按钮3, &QPushButton::clicked, this,
            [this] { LoadCategoryPage(pagingCurrent_ - 1); });
    connect(ui_->按钮4, &QPushButton::clicked, this,
            [this] { LoadCategoryPage(pagingCurrent_ + 1); });
    connect(ui_->按钮5, &QPushButton::clicked, this, [this] { LoadCategoryPage(pagingTotal_); });
}

// The item's place in the tree (the root first) names the category.
void CategoryWindow::ChooseCategory(QTreeWidgetItem* item) {
    if (!item) {
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int position = parent ? parent->indexOfChild(item) + 1 : 0;
    CategoryId_ = CategoryIdAt(position);
    LoadCategoryPage(1);
}

void CategoryWindow::LoadCategoryPage(int page) {
    if (loading_) {
        return; // the paging buttons stay enabled while a page is on its way
    }
    loading_ = true;
    ui_->树型框1->setEnabled(false);
    ui_->标签1->show();
    ui_->标签1->raise();
    // Events run while the page is on its way; shut-down may delete the window meanwhile.
    QPointer<CategoryWindow> self(this);
    ProcessPendingMessages();
    if (!self) {
        return;
    }
    const CategoryRules rules = ReadCategoryRules();
    // The browser reads site 0's listing whatever site is being read.
    const std::string text =
        FetchSitePageWaiting(CategoryAddress(rules, CategoryId_, page), kSiteRdzw);
    if (!self) {
        return;
    }
    const CategoryPage result = ParseCategoryPage(text, rules);
    pagingCurrent_ = result.current;
    pagingTotal_ = result.total;
    if (!result.rows.empty()) {
        QTreeWidget* list = ui_->超级列表框1;
        list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(result.rows.size()));
        for (const CategoryRow& r : result.rows) {
            auto* item = new QTreeWidgetItem;
            const std::string* cells[] = {
                &r.id,     &r.title,       &r.newestChapter, &r.statusAndDate,
                &r.author, &r.bookPageUrl, &r.newestUrl};
            for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
                item->setText(c, FromGbk(*cells[c]));
            }
            items.push_back(item);
        }
        list->addTopLevelItems(items);
        ProcessPendingMessages();
        if (!self) {
            return;
        }
    }
    if (result.hasPaging) {
        ui_->透明标签1->setText(FromGbk(CategoryPageText(result.current, result.total)));
    }
    ui_->树型框1->setEnabled(true);
    ui_->标签1->hide();
    ShowPagingButtons();
    loading_ = false;
}

void CategoryWindow::ShowPagingButtons() {
    const std::optional<PagingButtons> state = CategoryPagingButtons(pagingCurrent_, pagingTotal_);
    if (!state) {
        return;
    }
    ui_->按钮1->setEnabled(state->backward);
    ui_->按钮3->setEnabled(state->backward);
    ui_->按钮4->setEnabled(state->forward);
    ui_->按钮5->setEnabled(state->forward);
}

void CategoryWindow::ShowRowMenu(const QPoint& at) {
    QTreeWidgetItem* row = ui_->超级列表框1->itemAt(at);
    if (!row) {
        return;
    }
    ui_->超级列表框1->setCurrentItem(row);
    if (row->text(kId).isEmpty()) {
        return;
    }
    右键菜单2_->popup(ui_->超级列表框1->viewport()->mapToGlobal(at));
}

// The current row, when it is a listed book.
QTreeWidgetItem* CategoryWindow::listedBook() const {
    QTreeWidgetItem* row = ui_->超级列表框1->currentItem();
    return row && !row->text(kId).isEmpty() ? row : nullptr;
}

// The listing always comes from site 0, so the directory is read with site 0's rules; the
// loader records the directory once it has loaded.
void CategoryWindow::OpenCategoryDirectory() {
    QTreeWidgetItem* row = listedBook();
    if (!row) {
        return;
    }
    LeaveForReader();
    reader_.LoadDirectory(cell(row, kNewestUrl), 0);
}

// The book information window opens over this one, which stays as it is.
void CategoryWindow::OpenCategoryBookPage() {
    QTreeWidgetItem* row = listedBook();
    if (!row) {
        return;
    }
    const std::string address = cell(row, kBookPageUrl);
    if (rememberBook_) {
        // The reader's book-page button keeps a book number and builds the address from it.
        rememberBook_(UrlLastSegment(address, 1));
    }
    reader_.ShowBookInformation(address, 0);
}

void CategoryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->标题栏->setGeometry(0, 0, width(), 20);
    AttachChrome(this, "分类窗口"_gbk);
}

// Closing hides the browser and brings the reader up; the list and the paging stay.
void CategoryWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    LeaveForReader();
}

void CategoryWindow::LeaveForReader() {
    if (readerWindow_) {
        ShowAppWindow(readerWindow_, this, true);
    } else {
        hide();
        reader_.BringUp();
    }
}

void CategoryWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    background_.paint(*this);
}

} // namespace lanxi
