/*
 * Opens each shared dialog the program shows and checks that its buttons carry Chinese captions
 * instead of the toolkit's English defaults. A repeating timer finds the active modal dialog once
 * it is up, records its visible captions and rejects it. Rejecting lets the blocking call return
 * so the next case can run.
 */
#include "platform/dialogs_ui.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace lanxi;

namespace {

// Runs one of the program's real dialogs, notes the captions of its buttons and cancels it.
QStringList buttonsOf(const std::function<void()>& show) {
    QStringList captions;
    QTimer poll;
    // The slot returns without stopping while no modal dialog is active, so ticks before the
    // dialog appears do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->isVisible() && !b->text().isEmpty()) {
                captions << b->text();
            }
        }
        poll.stop();
        dialog->reject();
    });
    // The timer must start before show(), because show() blocks in the dialog's own event loop
    // until the dialog closes; started afterwards it would never fire.
    poll.start(10);
    show();
    // Sorting makes the result independent of the order in which the dialog creates its buttons.
    captions.sort();
    return captions;
}

TEST(Dialogs, ButtonsReadAsOnAChineseDesktop) {
    // buttonsOf needs a real modal window to appear, so the dialogs used here must be ones that
    // actually open.
    SetAppDialogs(nullptr);
    Dialogs& d = AppDialogs();
    struct Case {
        const char* name;
        std::function<void()> show;
        QStringList expected; // sorted
    } cases[] = {
        {"message",
         [&] { d.message(nullptr, QStringLiteral("提示"), QStringLiteral("错误")); },
         {QStringLiteral("确定")}},
        {"question",
         [&] { d.confirm(nullptr, QStringLiteral("是否确认？"), QStringLiteral("退出软件：")); },
         {QStringLiteral("取消"), QStringLiteral("确定")}},
        {"input box",
         [&] { d.inputBox(nullptr, QStringLiteral("地址"), QStringLiteral("打开"), QString()); },
         {QStringLiteral("取消"), QStringLiteral("确定")}},
        {"colour",
         [&] { d.chooseColour(Qt::red, nullptr); },
         {QStringLiteral("取消"), QStringLiteral("确定")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown = buttonsOf(c.show);
        for (const QString& caption : c.expected) {
            EXPECT_TRUE(shown.contains(caption)) << shown.join(u',').toStdString();
        }
        // Plain and ampersand forms are both ruled out, since a caption like "&OK" would slip past
        // a check for "OK" alone.
        for (const char* english : {"OK", "&OK", "Cancel", "&Cancel", "Yes", "No", "Open"}) {
            EXPECT_FALSE(shown.contains(QString::fromLatin1(english)))
                << shown.join(u',').toStdString();
        }
    }
    // The file dialog is checked on its own because its expected pair is an open caption and a
    // cancel caption rather than confirm and cancel.
    const QStringList fileButtons = buttonsOf([&] {
        d.openFile(nullptr, QStringLiteral("打开本地TXT小说"),
                   QStringLiteral("文本文件（*.txt）|*.txt"), QString(), QString());
    });
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("打开")));
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("取消")));
    for (const char* english : {"&Open", "Open", "Cancel", "&Cancel"}) {
        EXPECT_FALSE(fileButtons.contains(QString::fromLatin1(english)))
            << fileButtons.join(u',').toStdString();
    }
}

} // namespace
