#pragma once
// The unpacker ("zip.exe"): a small window with one label while it replaces the program's
// files from the update archive and starts the new program.
#include <QWidget>

#include <filesystem>
#include <string>

class QLabel;

namespace lanxi {

class UnpackerWindow : public QWidget {
    Q_OBJECT
public:
    UnpackerWindow();

    // The whole update: the old program kept aside, the wait for it to end, the archive
    // unpacked into `directory` (the unpacker's own folder), then the new program started, or
    // on failure the old program put back. 0 when the new program was installed.
    // Nothing is unpacked unless `signature` verifies the archive's bytes under `publicKey`.
    int Run(const std::filesystem::path& directory, const std::filesystem::path& archive,
            const std::string& program, const std::string& signature, const std::string& publicKey);

private:
    void setLabel(const QString& text);
    void failed(const std::filesystem::path& directory, const std::string& program);

    QLabel* 标签_;
};

} // namespace lanxi
