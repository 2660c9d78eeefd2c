#pragma once
// Installing an update from the program: the updater library it carries is written out as
// "update.dll" in the program directory, loaded, and its export 更新程序 called. The library
// shows the download window "下载", checks the archive's signature and starts the unpacker
// "zip.exe", which replaces the program once it has ended.
#include <string>
#include <string_view>

namespace lanxi {

// The name of the export the library is called through, and its type: address (GBK),
// archive, program, signature (base64), public key (PEM); 1 when the unpacker was started.
inline constexpr const char* kUpdaterExport = "更新程序";
using UpdaterExport = int (*)(const char* address, const char* archive, const char* program,
                              const char* signature, const char* publicKeyPem);

// Downloads the archive at `address` (GBK) to `archive` (a file name in the program
// directory, "update.zip"), verifies it against `signature` (the update page's 签名=) under
// the maker's built-in public key and starts the unpacker, which replaces `program` (the
// executable's file name, in the program directory). Blocks while the download window is
// open. True when the unpacker was started: the program is to end at once so that it can be
// replaced. False when nothing is to be installed (the program file is not in the program
// directory, the download failed or was cancelled, the signature is missing or wrong);
// "update.dll" is then removed again.
bool RunUpdater(const std::string& address, const std::string& archive, const std::string& program,
                const std::string& signature);
// The same with another public key (PEM), for tests.
bool RunUpdater(const std::string& address, const std::string& archive, const std::string& program,
                const std::string& signature, std::string_view publicKeyPem);

// The running program's file name without its folder, the `program` RunUpdater wants.
std::string ProgramFileName();

} // namespace lanxi
