/*
 * Shows a fixed-size window with one centred label and drives a whole update through it. Run sets
 * the old program aside, waits, reads the archive once, verifies its signature, unpacks it with
 * the program file required, deletes the archive and starts the new program. Each step changes the
 * label and pumps pending events, so the window repaints while the thread does blocking work.
 * Every failure goes through failed, which reports, deletes the updater library file, restores the
 * old program and closes the window, after which Run returns 1.
 */
#include "update/unpacker/unpacker_window.h"

#include "platform/file_io.h"
#include "platform/process_start.h"
#include "update/update_archive.h"
#include "update/update_install.h"
#include "update/update_signature.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <iostream>
#include <system_error>

namespace lanxi {

namespace {

// Runs pending events so that a label change is painted while the caller keeps the thread busy.
void processMessages() {
    QApplication::processEvents();
}

// A fixed wait of the unpacker, the window staying alive meanwhile.
void waitMilliseconds(int milliseconds) {
    // A local event loop, ended by a single-shot timer, blocks the caller but still serves the
    // window; the length actually waited is whatever UpdateWaitMilliseconds returns.
    QEventLoop loop;
    QTimer::singleShot(UpdateWaitMilliseconds(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

UnpackerWindow::UnpackerWindow() : 标签_(new QLabel(this)) {
    setFixedSize(360, 40);
    标签_->setObjectName(QStringLiteral("标签"));
    标签_->setGeometry(0, 0, 360, 40);
    标签_->setAlignment(Qt::AlignCenter);
    标签_->setText(QStringLiteral("正在更新数据,请稍等..."));
}

void UnpackerWindow::setLabel(const QString& text) {
    标签_->setText(text);
    processMessages();
}

int UnpackerWindow::Run(const std::filesystem::path& directory,
                        const std::filesystem::path& archive, const std::string& program,
                        const std::string& signature, const std::string& publicKey) {
    setLabel(QStringLiteral("正在解压数据,请稍后..."));
    if (!KeepOldProgram(directory, program)) {
        failed(directory, program);
        return 1;
    }
    waitMilliseconds(4000); // the old program ends meanwhile
    processMessages();

    // The archive is read once: what is checked is what is unpacked.
    const std::optional<std::string> bytes = ReadFileBytes(archive);
    // An unreadable archive skips verification here but still fails below as NotAnArchive, so
    // bytes that were not verified are never unpacked.
    if (bytes && !VerifyUpdateArchive(*bytes, signature, publicKey)) {
        std::cerr << "zip.exe: the archive does not carry the maker's signature\n";
        std::error_code removed;
        // The rejected archive is removed; any removal error is swallowed by the error_code.
        std::filesystem::remove(archive, removed);
        failed(directory, program);
        return 1;
    }
    UnpackOptions options;
    options.requiredFile = program; // without it the program would be gone after the update
    const UnpackResult result = bytes ? UnpackUpdateArchive(*bytes, directory, options)
                                      : UnpackResult{ArchiveProblem::NotAnArchive, {}, {}};
    if (!result.ok()) {
        std::cerr << "zip.exe: " << ArchiveProblemText(result.problem)
                  << (result.entry.empty() ? "" : ": " + result.entry) << '\n';
        failed(directory, program);
        return 1;
    }
    std::error_code ec;
    // The archive is deleted only after a successful unpack; on failure it stays in place, unless
    // its signature was rejected.
    std::filesystem::remove(archive, ec);

    setLabel(QStringLiteral("完成解压升级,正在执行最后操作..."));
    waitMilliseconds(2000);
    FinishUpdate(directory, program);
    setLabel(QStringLiteral("更新完成,正在启动程序..."));
    // A failed start still returns 0, since the files are already installed; only the label
    // changes.
    if (!StartDetached(directory / program, {}, directory)) {
        setLabel(QStringLiteral("程序运行失败,请手工运行升级后文件..."));
    }
    waitMilliseconds(1000);
    return 0;
}

void UnpackerWindow::failed(const std::filesystem::path& directory, const std::string& program) {
    const QString message = QStringLiteral("解压文件失败，请手动下载解压！~");
    // When UpdateUnattended() holds, the message goes to standard error instead of a blocking
    // dialog box.
    if (UpdateUnattended()) {
        std::cerr << message.toStdString() << '\n';
    } else {
        QMessageBox::information(this, windowTitle(), message);
    }
    std::error_code ec;
    // Removal errors are ignored, so the old program is restored even when the library file cannot
    // be deleted.
    std::filesystem::remove(directory / kUpdaterLibraryFile, ec);
    RestoreOldProgram(directory, program);
    close();
}

} // namespace lanxi
