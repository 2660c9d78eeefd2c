/*
 * Implements the application's Dialogs interface for tests. Each call appends an entry to `shown`
 * with its kind, then answers from that kind's queue, falling back to a cancel answer when the
 * queue is empty. The constructor installs it with SetAppDialogs and the destructor removes it.
 */
#include "support/scripted_dialogs.h"

namespace lanxi::test {

namespace {
// Pops and returns the front answer; an empty queue returns the fallback, so an unscripted dialog
// is answered as cancelled.
template <typename T> T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    T value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

ScriptedDialogs::ScriptedDialogs() {
    SetAppDialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    SetAppDialogs(nullptr);
}

void ScriptedDialogs::message(QWidget*, const QString& text, const QString& caption,
                              MessageIcon icon) {
    shown.push_back({QStringLiteral("message"), text, caption, icon});
}

bool ScriptedDialogs::confirm(QWidget*, const QString& text, const QString& caption) {
    shown.push_back({QStringLiteral("confirm"), text, caption, MessageIcon::None});
    // Each confirmation consumes one answer, so {false} answers only the first and later ones fall
    // back to false.
    return takeFront(confirmAnswers, false);
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text, const QString& caption,
                               MessageIcon icon) {
    shown.push_back({QStringLiteral("yesno"), text, caption, icon});
    // askYesNo draws from the same queue as confirm.
    return takeFront(confirmAnswers, false);
}

std::optional<QString> ScriptedDialogs::inputBox(QWidget*, const QString& prompt,
                                                 const QString& caption, const QString&) {
    shown.push_back({QStringLiteral("input"), prompt, caption, MessageIcon::None});
    QString answer = takeFront(inputAnswers, QString());
    // Only a null QString cancels; an empty but non-null string queued is returned as a real
    // answer.
    if (answer.isNull()) {
        return std::nullopt;
    }
    return answer;
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& filter,
                                  const QString&, const QString&) {
    // For file dialogs, the filter is recorded as the text and the title as the caption.
    shown.push_back({QStringLiteral("open"), filter, title, MessageIcon::None});
    return takeFront(openAnswers, QString());
}

std::optional<QColor> ScriptedDialogs::chooseColour(const QColor&, QWidget*) {
    shown.push_back({QStringLiteral("colour"), QString(), QString(), MessageIcon::None});
    QColor answer = takeFront(colourAnswers, QColor());
    // A default-constructed QColor is invalid, so an empty queue also cancels.
    if (!answer.isValid()) {
        return std::nullopt;
    }
    return answer;
}

void ScriptedDialogs::openInBrowser(const QString& address) {
    // Only the address is recorded; nothing is opened.
    shown.push_back({QStringLiteral("browser"), address, QString(), MessageIcon::None});
}

} // namespace lanxi::test
