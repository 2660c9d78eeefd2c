#pragma once
// The reading settings: the HTML replacement list of either site as one text, edited and
// saved back into that site's rule file, with a warning before unsaved edits are dropped.
// Modal; made at each opening and gone when closed.
#include "ui/window_chrome.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class FilterEditorWindow;
}

namespace lanxi {

// What the editor remembers across openings; the program keeps one and hands it to each.
struct FilterEditorState {
    std::string loadedFilterText; // GBK, the list as last loaded into the box
    bool filterDirty = false;
};

class FilterEditorWindow : public QWidget {
    Q_OBJECT
public:
    // Opens over `owner` (the reader window), modal for the whole program.
    FilterEditorWindow(FilterEditorState& state, QWidget* owner, QPixmap background);
    ~FilterEditorWindow() override;

    // Puts the list of the site selected in 组合框1 into 编辑框1.
    void LoadFilterList();
    // Stores the text of 编辑框1 as the list of `site`.
    // False, after saying so, when the file cannot be written.
    bool SaveFilterList(int site);
    // The site whose list the box holds: the selection at the last load.
    int shownSite() const { return shownSite_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString boxText() const;
    void WidenHintBlanks();
    void MarkEdited();
    void SwitchSite();

    std::unique_ptr<Ui::FilterEditorWindow> ui_;
    FilterEditorState& state_;
    WindowBackground background_;
    int shownSite_ = 0;
    bool loading_ = false;
};

} // namespace lanxi
