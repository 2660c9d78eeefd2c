#pragma once
// Stands in for the Qt dialogs in window tests: records every dialog shown and answers from
// a queue the test fills. Installed for its lifetime.
#include "platform/dialogs_ui.h"

#include <QStringList>
#include <deque>

namespace lanxi::test {

class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Shown {
        QString kind; // "message", "confirm", "input", "open", "colour", "browser"
        QString text;
        QString caption;
        MessageIcon icon = MessageIcon::None;
    };
    std::vector<Shown> shown;

    std::deque<bool> confirmAnswers;  // empty: Cancel
    std::deque<QString> inputAnswers; // empty queue or a null QString: cancelled
    std::deque<QString> openAnswers;  // empty queue: cancelled
    std::deque<QColor> colourAnswers; // empty queue or an invalid colour: cancelled

    void message(QWidget* owner, const QString& text, const QString& caption,
                 MessageIcon icon) override;
    bool confirm(QWidget* owner, const QString& text, const QString& caption) override;
    // Answered from confirmAnswers, as a question is.
    bool askYesNo(QWidget* owner, const QString& text, const QString& caption,
                  MessageIcon icon) override;
    std::optional<QString> inputBox(QWidget* owner, const QString& prompt, const QString& caption,
                                    const QString& initial) override;
    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& directory, const QString& defaultName) override;
    std::optional<QColor> chooseColour(const QColor& initial, QWidget* owner) override;
    void openInBrowser(const QString& address) override;
};

} // namespace lanxi::test
