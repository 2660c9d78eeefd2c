#include "rules/filter_editor_window.h"

#include "platform/control_text_ui.h"
#include "platform/dialogs_ui.h"
#include "rules/filter_list.h"
#include "text/gbk_convert.h"
#include "ui_filter_editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QTextDocument>

#include <QSignalBlocker>
#include <algorithm>

namespace lanxi {

using namespace literals;

namespace {

const QString kUnsavedCaption = QStringLiteral("规则未保存");

} // namespace

FilterEditorWindow::FilterEditorWindow(FilterEditorState& state, QWidget* owner, QPixmap background)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::FilterEditorWindow>()), state_(state),
      background_(std::move(background)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("阅读设置  -  岚溪小说阅读器"));
    setFixedSize(380, 250);
    StyleTitleBar(ui_->标题栏);
    WidenHintBlanks();
    AttachTitleBar(ui_->标题栏, TitleBarKind::SecondaryWindow);

    // What the window does when it is created: site 0 and its list.
    ui_->组合框1->setCurrentIndex(0);
    LoadFilterList();
    connect(ui_->编辑框1, &QPlainTextEdit::textChanged, this, &FilterEditorWindow::MarkEdited);
    connect(ui_->组合框1, &QComboBox::currentIndexChanged, this, &FilterEditorWindow::SwitchSite);
    connect(ui_->按钮1, &QPushButton::clicked, this,
            [this] { SaveFilterList(ui_->组合框1->currentIndex()); });

    if (owner) {
        move(owner->geometry().center() - rect().center());
    }
    ShowAppWindow(this, owner, false);
}

FilterEditorWindow::~FilterEditorWindow() = default;

// The site box stands in the run of blanks of the hint. Narrow blanks of the font in use
// would leave the words after them under the box, so the run is drawn with en spaces, as
// many as span the box.
void FilterEditorWindow::WidenHintBlanks() {
    QLabel* hint = ui_->标签1;
    QFont font = hint->font();
    font.setPixelSize(12);
    hint->setFont(font);
    const QString text = hint->text();
    const qsizetype first = text.indexOf(QLatin1Char(' '));
    if (first < 0) {
        return;
    }
    qsizetype last = first;
    while (last < text.size() && text[last] == QLatin1Char(' ')) {
        ++last;
    }
    const QFontMetrics metrics(font);
    const QChar enSpace(0x2002);
    const int runStart = hint->x() + metrics.horizontalAdvance(text.left(first));
    const int wanted = ui_->组合框1->geometry().right() + 4 - runStart;
    const int each = std::max(1, metrics.horizontalAdvance(enSpace));
    const int count = std::max(static_cast<int>(last - first), (wanted + each - 1) / each);
    hint->setText(text.left(first) + QString(count, enSpace) + text.mid(last));
}

// The box's text as typed: the plain-text view would also turn no-break spaces into blanks.
QString FilterEditorWindow::boxText() const {
    QString text = ui_->编辑框1->document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

void FilterEditorWindow::LoadFilterList() {
    shownSite_ = ui_->组合框1->currentIndex();
    const std::string list = ReadFilterList(shownSite_);
    // Putting a list into the box is no edit, whatever it was compared with before.
    loading_ = true;
    ui_->编辑框1->setPlainText(FromGbk(list));
    loading_ = false;
    state_.loadedFilterText = list;
}

bool FilterEditorWindow::SaveFilterList(int site) {
    if (!WriteFilterList(site, ToGbk(boxText()))) {
        AppDialogs().message(this, QStringLiteral("保存失败！"), QStringLiteral("错误"),
                             MessageIcon::Error);
        return false;
    }
    // 标签2 lies on the window, under the frame of 选择夹1.
    ui_->标签2->raise();
    ui_->标签2->show();
    state_.filterDirty = false;
    return true;
}

// Edits are compared with the list as loaded, not as last saved; with nothing loaded there is
// nothing to lose.
void FilterEditorWindow::MarkEdited() {
    if (loading_) {
        return;
    }
    if (!state_.loadedFilterText.empty() && ToGbk(boxText()) != state_.loadedFilterText) {
        state_.filterDirty = true;
    }
}

// The edits belong to the site shown before the switch, so a Yes saves them there. When
// that save fails the switch is undone: loading the other list would throw the edits away.
void FilterEditorWindow::SwitchSite() {
    if (state_.filterDirty) {
        if (AppDialogs().askYesNo(this, QStringLiteral("本次规则未保存，是否保存？"),
                                  kUnsavedCaption, MessageIcon::Warning)) {
            if (!SaveFilterList(shownSite_)) {
                const QSignalBlocker quiet(ui_->组合框1);
                ui_->组合框1->setCurrentIndex(shownSite_);
                return;
            }
        } else {
            state_.filterDirty = false;
        }
    }
    LoadFilterList();
    ui_->标签2->hide();
}

void FilterEditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->标题栏->setGeometry(0, 0, width(), 20);
    AttachChrome(this, "阅读设置"_gbk);
}

// The close always goes ahead, also when the save asked for fails.
void FilterEditorWindow::closeEvent(QCloseEvent* event) {
    if (state_.filterDirty) {
        if (AppDialogs().askYesNo(this, QStringLiteral("规则未保存，是否保存退出？"),
                                  kUnsavedCaption, MessageIcon::Warning)) {
            SaveFilterList(shownSite_);
        } else {
            state_.filterDirty = false;
        }
    }
    event->accept();
}

void FilterEditorWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    background_.paint(*this);
}

} // namespace lanxi
