/*
 * Implements the Dialogs interface with Qt's own dialog classes, and every caller reaches it
 * through AppDialogs. Each QtDialogs method builds its dialog on the stack, renames the buttons to
 * Chinese words, runs it modally with exec() and maps the outcome to a bool, an optional or an
 * empty string. AppDialogs returns the instance installed by SetAppDialogs when there is one, else
 * a single QtDialogs created on first use; the stored pointer is not owned. QtFileFilter turns the
 * pipe-separated filter form into Qt's filter string and is used by openFile.
 */
#include "platform/dialogs_ui.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace lanxi {
namespace {

// The dialog buttons in the words of a Chinese desktop, whatever the system's language.
void nameButtons(QDialogButtonBox* box) {
    // A null box, e.g. when findChild finds none, is skipped; buttons the box lacks are skipped
    // too.
    if (!box) {
        return;
    }
    const std::pair<QDialogButtonBox::StandardButton, const char16_t*> names[] = {
        {QDialogButtonBox::Ok, u"确定"},   {QDialogButtonBox::Cancel, u"取消"},
        {QDialogButtonBox::Yes, u"是"},    {QDialogButtonBox::No, u"否"},
        {QDialogButtonBox::Open, u"打开"}, {QDialogButtonBox::Close, u"关闭"},
    };
    for (const auto& [which, name] : names) {
        if (QPushButton* b = box->button(which)) {
            b->setText(QString::fromUtf16(name));
        }
    }
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the listed ones, gets no icon.
    return QMessageBox::NoIcon;
}

class QtDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text, const QString& caption,
                 MessageIcon icon) override {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }

    bool confirm(QWidget* owner, const QString& text, const QString& caption) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                        owner);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        // Any result other than the OK button counts as no.
        return box.exec() == QMessageBox::Ok;
    }

    bool askYesNo(QWidget* owner, const QString& text, const QString& caption,
                  MessageIcon icon) override {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, owner);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        return box.exec() == QMessageBox::Yes;
    }

    std::optional<QString> inputBox(QWidget* owner, const QString& prompt, const QString& caption,
                                    const QString& initial) override {
        QInputDialog dialog(owner);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.textValue();
    }

    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& directory, const QString& defaultName) override {
        // The start path is defaultName inside directory, so the dialog opens there with the name
        // already filled in.
        QFileDialog dialog(owner, title, QDir(directory).filePath(defaultName),
                           QtFileFilter(filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog); // so its buttons can be named
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
        // Cancelling and an empty selection both give an empty string, the interface's sign for
        // cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().first();
    }

    std::optional<QColor> chooseColour(const QColor& initial, QWidget* owner) override {
        QColorDialog dialog(initial, owner);
        dialog.setWindowTitle(QStringLiteral("颜色"));
        // Only the non-native Qt dialog has a QDialogButtonBox child for findChild to find and
        // rename.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        nameButtons(dialog.findChild<QDialogButtonBox*>());
        // An invalid colour is treated like a cancel.
        if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) {
            return std::nullopt;
        }
        return dialog.selectedColor();
    }

    void openInBrowser(const QString& address) override {
        QDesktopServices::openUrl(QUrl(address));
    }
};

QtDialogs& qtDialogs() {
    // Created on the first call and kept until the program ends, so the reference AppDialogs
    // returns stays valid.
    static QtDialogs d;
    return d;
}

// Set by SetAppDialogs; null selects the Qt dialogs.
Dialogs* g_dialogs = nullptr;

} // namespace

Dialogs& AppDialogs() {
    return g_dialogs ? *g_dialogs : qtDialogs();
}

void SetAppDialogs(Dialogs* dialogs) {
    g_dialogs = dialogs;
}

QString QtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Parts are taken in pairs of description and patterns; a trailing odd part is ignored, so an
    // empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Qt separates patterns with spaces, so "Text|*.txt;*.log" becomes "Text (*.txt *.log)",
        // and pairs are joined with ";;".
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace lanxi
