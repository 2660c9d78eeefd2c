/*
 * Runs the modal download dialog: Run checks the arguments, queues startDownload and enters the
 * event loop, and returns whether the unpacker was started. A worker thread fills progress_ and
 * watches cancel_ while two timers redraw the labels from progress_. The worker's result comes
 * back to the window thread as downloadEnded, which joins the thread and, on success, lets
 * handOver verify the archive, write the embedded unpacker beside it and start that unpacker
 * detached. reject and the destructor both set cancel_ to stop a download that is still running.
 */
#include "update/updater/download_window.h"

#include "platform/file_io.h"
#include "platform/process_start.h"
#include "text/gbk_convert.h"
#include "update/update_install.h"
#include "update/update_signature.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <iostream>
#include <system_error>

#include <sys/stat.h>

namespace lanxi {

namespace embedded {
extern const std::string_view kUnpackerProgram;
} // namespace embedded

namespace {

// Texts that the GBK-based helpers produce come back as GBK bytes and go through UTF-8 into a
// QString.
QString fromGbk(std::string_view gbk) {
    return QString::fromStdString(GbkToUtf8(gbk));
}

// The parent owns the label, so the window frees it; positions are absolute because the window has
// a fixed size.
QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(geometry);
    return l;
}

} // namespace

DownloadWindow::DownloadWindow(UpdaterArguments arguments)
    : arguments_(std::move(arguments)),
      标签_(label(this, "标签", {12, 28, 164, 17}, QStringLiteral("下载中……"))),
      下载速度_(label(this, "下载速度", {12, 51, 260, 17}, QStringLiteral("下载速度:"))),
      已经下载_(label(this, "已经下载", {12, 74, 260, 17}, QStringLiteral("已经下载:"))),
      下载保存_(label(this, "下载保存", {12, 98, 325, 17}, QStringLiteral("下载保存到:"))),
      取消_(new QPushButton(QStringLiteral("取  消"), this)), 下载时钟_(new QTimer(this)),
      进度时钟_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("下载"));
    setFixedSize(348, 116);
    // showProgress reads this prefix back on every tick and passes it in GBK to
    // DownloadPercentText.
    标签_->setProperty("tag", QStringLiteral("正在下载...已完成："));
    下载保存_->hide();
    取消_->setObjectName(QStringLiteral("取消"));
    取消_->hide();
    connect(取消_, &QPushButton::clicked, this, &DownloadWindow::reject);
    下载时钟_->setObjectName(QStringLiteral("下载时钟"));
    进度时钟_->setObjectName(QStringLiteral("进度时钟"));
    connect(下载时钟_, &QTimer::timeout, this, &DownloadWindow::showProgress);
    connect(进度时钟_, &QTimer::timeout, this, &DownloadWindow::showRate);
}

DownloadWindow::~DownloadWindow() {
    // cancel_ is set before the join so a running DownloadToFile can stop; otherwise the
    // destructor could wait for the whole download.
    cancel_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool DownloadWindow::Run() {
    // These checks fail without showing the window or telling the user.
    if (arguments_.address.empty() || !IsPlainFileName(arguments_.program)) {
        return false;
    }
    // Without a signature nothing can be installed: no point in downloading.
    if (arguments_.signature.empty()) {
        tell(QStringLiteral("更新文件校验失败，请到官方网站手动下载！"));
        return false;
    }
    // The zero-delay shot starts the download only once exec's event loop is running.
    QTimer::singleShot(0, this, &DownloadWindow::startDownload);
    // Returns once accept or reject closes the dialog; started_ is true only if handOver succeeded
    // first.
    exec();
    return started_;
}

void DownloadWindow::startDownload() {
    downloading_ = true;
    finished_ = false;
    下载时钟_->start(100);
    进度时钟_->start(1000);
    rateClock_.start();
    // Only the worker writes progress_ and only the window sets cancel_; the window only reads
    // progress_.
    worker_ = std::thread([this] {
        const DownloadResult result =
            DownloadToFile(arguments_.address, arguments_.archive, progress_, &cancel_);
        // Delivered on the window thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(
            this, [this, result] { downloadEnded(result); }, Qt::QueuedConnection);
    });
}

void DownloadWindow::showProgress() {
    const std::int64_t received = progress_.received;
    const std::int64_t total = progress_.total;
    const std::string tag = Utf8ToGbk(标签_->property("tag").toString().toStdString());
    标签_->setText(fromGbk(DownloadPercentText(tag, received, total)));
    已经下载_->setText(fromGbk(DownloadedText(received, total)));
    下载保存_->setText(QStringLiteral("下载保存到：") +
                       QString::fromStdString(arguments_.archive.string()));
}

void DownloadWindow::showRate() {
    if (finished_) {
        return;
    }
    const std::int64_t received = progress_.received;
    // restart returns the milliseconds since the previous start or restart and resets the clock.
    // For example, 250000 more bytes over 500 ms gives 500000 bytes per second; rateFrom_ then
    // becomes the new baseline.
    const double seconds = static_cast<double>(rateClock_.restart()) / 1000;
    const double rate = seconds > 0 ? static_cast<double>(received - rateFrom_) / seconds : 0;
    rateFrom_ = received;
    下载速度_->setText(fromGbk(DownloadRateText(rate)));
}

void DownloadWindow::downloadEnded(DownloadResult result) {
    // The worker posts this call as its last action, so the join returns promptly.
    if (worker_.joinable()) {
        worker_.join();
    }
    downloading_ = false;
    finished_ = true;
    // One last refresh, so the labels show the final byte count instead of the last timer tick.
    showProgress();
    if (!result.completed) {
        // The window stays until the user closes it; unattended, there is nobody to do that.
        std::cerr << "update.dll: the download failed (" << HttpErrorText(result.error) << ")\n";
        if (UpdateUnattended()) {
            reject();
        }
        return;
    }
    // started_ is set before accept so that Run returns it once exec ends.
    started_ = handOver();
    accept();
}

bool DownloadWindow::handOver() {
    const std::filesystem::path& archive = arguments_.archive;
    const std::optional<std::string> bytes = ReadFileBytes(archive, kMaxBodyBytes);
    std::error_code ec;
    if (!bytes || !VerifyUpdateArchive(*bytes, arguments_.signature, arguments_.publicKey)) {
        // An archive that was not read or not verified is deleted so it is never left for
        // installing.
        std::filesystem::remove(archive, ec);
        tell(QStringLiteral("更新文件校验失败，请到官方网站手动下载！"));
        return false;
    }
    const std::filesystem::path directory = archive.parent_path();
    const std::filesystem::path unpacker = directory / kUnpackerFile;
    if (!WriteFileAtomically(unpacker, embedded::kUnpackerProgram) ||
        ::chmod(unpacker.c_str(), 0700) != 0) {
        std::cerr << "update.dll: cannot write " << unpacker << '\n';
        return false;
    }
    QApplication::processEvents();
    // The unpacker receives the verb, the archive path, the program name, the signature and the
    // key, and it runs in the archive's folder.
    const bool started = StartDetached(unpacker,
                                       {"update", archive.string(), arguments_.program,
                                        arguments_.signature, std::string(arguments_.publicKey)},
                                       directory);
    QApplication::processEvents();
    if (!started) {
        std::cerr << "update.dll: cannot start " << unpacker << '\n';
    }
    return started;
}

void DownloadWindow::reject() {
    if (downloading_) {
        const bool yes =
            UpdateUnattended() ||
            QMessageBox::question(this, QStringLiteral("提示:"),
                                  QStringLiteral("当前正在下载文件!!\n如果退出,将结束当前下载任务,"
                                                 "是否真的退出?"),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!yes) {
            return;
        }
        // The download may have ended while the question was up.
        cancel_ = true;
        // downloading_ is cleared so the question is not asked a second time if reject is called
        // again.
        downloading_ = false;
    }
    QDialog::reject();
}

void DownloadWindow::tell(const QString& text) {
    // Unattended runs have no one to read a message box, so the text goes to stderr.
    if (UpdateUnattended()) {
        std::cerr << text.toStdString() << '\n';
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

} // namespace lanxi
