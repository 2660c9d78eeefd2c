#pragma once
// The look of the bookshelf and category lists: a two-line frame around the list and a
// gradient column header with its separators and titles. One skin object serves one list.
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;
class QPainter;
class QWidget;

namespace lanxi {

// The marks a skinned list carries (the list's type and its colour scheme).
inline constexpr char kListSkinTypeProperty[] = "Aster_DizaZavi_Type";
inline constexpr char kListSkinSchemeProperty[] = "Aster_PBM_ColorStyle";
inline constexpr int kListSkinType = 5;

class ListSkin final : public QObject {
public:
    ListSkin() = default;
    ~ListSkin() override;

    // Attaches to a list view (a tree widget with columns, or any item view): false when
    // this skin already serves a list that exists, or `list` is no list view. A list whose
    // column header is shown gets the header painting too; any other gets the frame only.
    bool attach(QWidget* list);
    bool isAttached() const;
    QAbstractItemView* attachedList() const;
    // Setting the scheme redraws the list. The program only uses scheme 0.
    void setColourScheme(int scheme);
    int colourScheme() const { return scheme_; }

    // The header as the skin draws it: gradient, titles, separators, bottom line.
    static void paintHeader(QPainter& painter, const QHeaderView& header);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintFrame(QWidget* list);
    void detach();
    QPointer<QAbstractItemView> list_;
    QPointer<QHeaderView> header_;
    int scheme_ = 0;
    bool painting_ = false;
};

} // namespace lanxi
