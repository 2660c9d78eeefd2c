/*
 * Tests how the program picks its data folder from an optional --home value, the executable's
 * folder, and the XDG_DATA_HOME and HOME values. The fixture builds fake prefixes under a
 * temporary root. This lets an installed copy, with a share folder named after the program beside
 * bin, be told apart from a build folder or another program's install.
 */
#include "platform/paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace lanxi;

namespace {

class ProgramDirectoryChoice : public ::testing::Test {
protected:
    test::TempHome temp;

    // <root>/<name>/bin, with <root>/<name>/share/<shared> when shared is given.
    std::filesystem::path layout(const std::string& name, const std::string& shared = {}) {
        const std::filesystem::path prefix = temp.root() / name;
        std::filesystem::create_directories(prefix / "bin");
        if (!shared.empty()) {
            std::filesystem::create_directories(prefix / "share" / shared);
        }
        return prefix / "bin";
    }
};

// An explicit home wins, and a relative one is resolved against the working folder. Otherwise only
// an installed layout moves to XDG_DATA_HOME/lanxi, falling back to HOME/.local/share/lanxi.
// Relative variables count as unset, and with neither one usable the executable folder is kept.
TEST_F(ProgramDirectoryChoice, InstalledCopiesUseTheUserDataFolder) {
    const std::filesystem::path build = layout("build");
    const std::filesystem::path installed = layout("usr", "lanxi");
    const std::filesystem::path other = layout("opt", "other-program");
    const std::filesystem::path userShare = "/u/.local/share/lanxi";
    struct Case {
        const char* name;
        std::filesystem::path home;
        std::filesystem::path executable;
        std::string xdgDataHome;
        std::string userHome;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"a build folder keeps its files", {}, build, "/d", "/u", build},
        {"another program's share folder is no installed layout", {}, other, "/d", "/u", other},
        {"installed: $XDG_DATA_HOME/lanxi", {}, installed, "/d", "/u", "/d/lanxi"},
        {"installed, no XDG_DATA_HOME: ~/.local/share", {}, installed, "", "/u", userShare},
        {"a relative XDG_DATA_HOME counts as not set", {}, installed, "d", "/u", userShare},
        {"installed without either variable stays", {}, installed, "", "", installed},
        {"a relative HOME counts as not set", {}, installed, "", "u", installed},
        {"--home wins over the installed layout", "/given", installed, "/d", "/u", "/given"},
        {"--home wins over a build folder", "/given", build, "", "", "/given"},
        {"a relative --home is taken from the working folder", "given", installed, "/d", "/u",
         std::filesystem::current_path() / "given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseProgramDirectory(c.home, c.executable, c.xdgDataHome, c.userHome),
                  c.expected);
    }
}

// A bin folder the user cannot write counts as installed even without a share folder. The test is
// skipped for root, which can write anywhere.
TEST_F(ProgramDirectoryChoice, AFolderThisUserCannotWriteCountsAsInstalled) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write every folder";
    }
    const std::filesystem::path unpacked = layout("unpacked");
    chmod(unpacked.c_str(), 0555);
    EXPECT_EQ(ChooseProgramDirectory({}, unpacked, "/d", "/u"), "/d/lanxi");
    // EXPECT does not end the test, so the mode is restored even when the check fails.
    chmod(unpacked.c_str(), 0755);
}

} // namespace
