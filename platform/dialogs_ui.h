#pragma once
// Every message box, question, input box, file or colour dialog and every hand-over to the
// web browser goes through this interface, so window tests can script the answers and see
// what was shown.
#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace lanxi {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Every dialog reads as on a Chinese desktop: 确定, 取消, 是, 否, 打开.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button; an empty caption means the platform default.
    virtual void message(QWidget* owner, const QString& text, const QString& caption,
                         MessageIcon icon = MessageIcon::None) = 0;
    // OK/Cancel question with a question icon; true for OK.
    virtual bool confirm(QWidget* owner, const QString& text, const QString& caption) = 0;
    // Yes/No question (是/否); true for Yes.
    virtual bool askYesNo(QWidget* owner, const QString& text, const QString& caption,
                          MessageIcon icon = MessageIcon::Question) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> inputBox(QWidget* owner, const QString& prompt,
                                            const QString& caption, const QString& initial) = 0;
    // `filter` uses the "description|pattern|..." form; an empty result means cancelled.
    virtual QString openFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& directory, const QString& defaultName) = 0;
    virtual std::optional<QColor> chooseColour(const QColor& initial, QWidget* owner) = 0;
    // Opens an address in the desktop's default web browser.
    virtual void openInBrowser(const QString& address) = 0;
};

// The dialogs in use: the Qt ones unless a test installed its own.
Dialogs& AppDialogs();
// Installs `dialogs` (not owned); nullptr restores the Qt dialogs.
void SetAppDialogs(Dialogs* dialogs);

// "文本文件（*.txt）|*.txt" → "文本文件（*.txt） (*.txt)" for Qt's file dialogs.
QString QtFileFilter(const QString& pipeFilter);

} // namespace lanxi
