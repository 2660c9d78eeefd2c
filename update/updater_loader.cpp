#include "update/updater_loader.h"

#include "platform/file_io.h"
#include "platform/paths.h"
#include "update/update_install.h"
#include "update/update_signature.h"

#include <iostream>
#include <system_error>

#include <dlfcn.h>
#include <sys/stat.h>

namespace lanxi {

namespace embedded {
extern const std::string_view kUpdaterLibrary;
} // namespace embedded

bool RunUpdater(const std::string& address, const std::string& archive, const std::string& program,
                const std::string& signature) {
    return RunUpdater(address, archive, program, signature, BuiltInUpdatePublicKey());
}

bool RunUpdater(const std::string& address, const std::string& archive, const std::string& program,
                const std::string& signature, std::string_view publicKeyPem) {
    const std::filesystem::path directory = ProgramDirectory();
    struct stat st {};
    // The unpacker replaces the program in this folder: an installed copy (whose program
    // directory is the user's data folder) has nothing there to replace.
    if (!IsPlainFileName(program) || !IsPlainFileName(archive) ||
        ::stat((directory / program).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::cerr << "update: " << program << " is not in " << directory << '\n';
        return false;
    }
    const std::filesystem::path library = directory / kUpdaterLibraryFile;
    if (!WriteFileAtomically(library, embedded::kUpdaterLibrary) ||
        ::chmod(library.c_str(), 0700) != 0) {
        std::cerr << "update: cannot write " << library << '\n';
        return false;
    }
    // Never unloaded: the library's Qt classes stay registered until the process ends (which
    // it does at once after a started update); the file may go while it is mapped.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto call = handle ? reinterpret_cast<UpdaterExport>(dlsym(handle, kUpdaterExport)) : nullptr;
    bool started = false;
    if (!call) {
        const char* why = dlerror();
        std::cerr << "update: cannot load " << library << ": " << (why ? why : "") << '\n';
    } else {
        const std::string key(publicKeyPem);
        started = call(address.c_str(), (directory / archive).c_str(), program.c_str(),
                       signature.c_str(), key.c_str()) == 1;
    }
    if (!started) {
        std::error_code ec;
        std::filesystem::remove(library, ec);
    }
    return started;
}

std::string ProgramFileName() {
    return ExecutablePath().filename().string();
}

} // namespace lanxi
