#pragma once
// The updater library's download window "下载": it downloads the update archive on a worker
// thread, shows how far it got, verifies the archive's signature and hands over to the
// unpacker.
#include "update/update_download.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

class QLabel;
class QPushButton;
class QTimer;

namespace lanxi {

struct UpdaterArguments {
    std::string address;           // GBK
    std::filesystem::path archive; // where the download goes; the unpacker is written beside it
    std::string program;           // the program's file name, beside the archive
    std::string signature;         // base64, from the update page's 签名=
    std::string publicKey;         // PEM
};

class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    explicit DownloadWindow(UpdaterArguments arguments);
    ~DownloadWindow() override;

    // Downloads (when there is an address) and waits until the window is closed. True when
    // the unpacker was started.
    bool Run();

public slots:
    // Every way of closing (the close box, Escape, 取消) comes here: while downloading it asks
    // first, and Yes ends the download.
    void reject() override;

private:
    void startDownload();
    void showProgress();                       // 下载时钟, every 100 ms
    void showRate();                           // 进度时钟, every 1000 ms
    void downloadEnded(DownloadResult result); // on the window thread
    bool handOver();                           // verify, write and start the unpacker
    void tell(const QString& text);

    UpdaterArguments arguments_;
    QLabel* 标签_;
    QLabel* 下载速度_;
    QLabel* 已经下载_;
    QLabel* 下载保存_;
    QPushButton* 取消_;
    QTimer* 下载时钟_;
    QTimer* 进度时钟_;

    bool downloading_ = false;
    bool finished_ = false;
    bool started_ = false; // the unpacker runs
    DownloadProgress progress_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    QElapsedTimer rateClock_;
    std::int64_t rateFrom_ = 0;
};

} // namespace lanxi
