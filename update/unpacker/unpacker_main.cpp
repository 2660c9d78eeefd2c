// zip.exe: started by the updater library as "zip.exe update ARCHIVE PROGRAM SIGNATURE KEY"
// in its own folder; replaces PROGRAM there with the one in ARCHIVE and starts it. The
// archive is verified again here, on the very bytes that are unpacked: the file could have
// been replaced since the library checked it.
#include "platform/paths.h"
#include "update/unpacker/unpacker_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    // At least three arguments; the first ("update") is not examined.
    if (argc < 4) {
        return 0;
    }
    // File names are taken as the bytes the command line holds, whatever their encoding.
    const std::filesystem::path archive = argv[2];
    const std::string program = argv[3];
    const std::string signature = argc > 4 ? argv[4] : "";
    const std::string publicKey = argc > 5 ? argv[5] : "";
    const std::filesystem::path directory = lanxi::ExecutablePath().parent_path();
    if (directory.empty()) {
        return 1;
    }
    QApplication app(argc, argv);
    lanxi::UnpackerWindow window;
    window.show();
    return window.Run(directory, archive, program, signature, publicKey);
}
