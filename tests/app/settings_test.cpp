/*
 * Checks the settings file and the files around it in a throw-away home. It covers where the
 * settings and temporary folders go and with what permissions, the defaults, the exact GBK bytes
 * written, and how loosely values are read back. Further tests cover the decimal BGR colour
 * values, the log timestamp format, the embedded start page and the removal of update leftovers.
 */
#include "app/activity_log.h"
#include "app/settings.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "reader/embedded_page.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"
#include "update/update_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// Each SettingsFile test gets its own TempHome; SettingsPath resolves under its config folder, as
// the first test checks.
class SettingsFile : public ::testing::Test {
protected:
    test::TempHome home;
};

TEST_F(SettingsFile, LivesInTheConfigurationDirectory) {
    EXPECT_EQ(SettingsPath(), home.config() / "岚溪_rdzw.ini");
    EXPECT_EQ(StartPagePath().filename(), "findex.html");
}

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Saves the current value, if there is one, before changing it; a null value unsets the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // On destruction, the saved value is put back, or the variable is unset when there was none.
    // name_ keeps the caller's pointer, so the name must outlive the object, as string literals
    // do.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SettingsFile, TemporaryFilesGoToAFolderOnlyThisUserCanWrite) {
    // TMPDIR points at the temporary root, so the per-user folder is expected directly inside it.
    ScopedEnv tmpdir("TMPDIR", home.root().c_str());
    const std::filesystem::path usual = home.root() / ("lanxi-" + std::to_string(geteuid()));
    // Permission bits of a path, from lstat so a symlink is not followed; 0 when the path is
    // missing.
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
    };

    // ConfigurePaths is called again after each change, so TempDirectory and ConfigDirectory are
    // worked out anew each time.
    ConfigurePaths({home.home(), home.config(), {}, {}});
    EXPECT_EQ(TempDirectory(), usual);
    EXPECT_EQ(mode(usual), 0700u);

    // A folder of that name that others may write is not used.
    chmod(usual.c_str(), 0777);
    ConfigurePaths({home.home(), home.config(), {}, {}});
    EXPECT_NE(TempDirectory(), usual);
    EXPECT_EQ(TempDirectory().parent_path(), home.root());
    EXPECT_EQ(mode(TempDirectory()), 0700u);

    // Without a home folder the settings go to a private temporary folder too.
    ScopedEnv noHome("HOME", nullptr);
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ConfigurePaths({home.home(), {}, {}, {}});
    EXPECT_EQ(ConfigDirectory().parent_path(), home.root());
    EXPECT_EQ(mode(ConfigDirectory()), 0700u);
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
    Settings s = ReadSettings(SettingsPath());
    EXPECT_EQ(s.lastAddress, "");
    EXPECT_EQ(s.windowStyle, 3);
    EXPECT_EQ(RgbFromColourValue(s.background), (Rgb{236, 236, 236}));
    EXPECT_EQ(RgbFromColourValue(s.textColour), (Rgb{0, 0, 128}));
    EXPECT_EQ(s.fontSize, 13);
    EXPECT_FALSE(s.directoryCollapsed);
    EXPECT_TRUE(s.prefetchNextChapter);
}

TEST_F(SettingsFile, WritesTheSevenKeysAndReadsThemBack) {
    Settings s;
    s.lastAddress = "http://rdzw.localhost:8733//Html/Book/1/1/1.html";
    s.windowStyle = 2;
    s.background = ColourValueFromRgb({1, 2, 3});
    s.textColour = 255;
    s.fontSize = 26;
    s.directoryCollapsed = true;
    s.prefetchNextChapter = false;
    ASSERT_TRUE(WriteSettings(SettingsPath(), s));

    // Section 系统设置 with six keys in this order, then 用户记录 with the last address, every line ending
    // in CR LF. The background {1,2,3} is written as 1 + 2×256 + 3×65536 = 197121.
    const std::string expected = "[系统设置]\r\n内容背景=197121\r\n窗体风格=2\r\n文字颜色=255\r\n"
                                 "文字大小=26\r\n收缩=真\r\n预读下一章=假\r\n[用户记录]\r\n"
                                 "最后阅读="_gbk +
                                 s.lastAddress + "\r\n";
    EXPECT_EQ(test::ReadBytes(SettingsPath()), expected);

    Settings back = ReadSettings(SettingsPath());
    EXPECT_EQ(back.lastAddress, s.lastAddress);
    EXPECT_EQ(back.windowStyle, 2);
    EXPECT_EQ(back.background, 197121);
    EXPECT_EQ(back.textColour, 255);
    EXPECT_EQ(back.fontSize, 26);
    EXPECT_TRUE(back.directoryCollapsed);
    EXPECT_FALSE(back.prefetchNextChapter);
}

// The style reads the leading integer: "2abc" gives 2, "abc" 0, "12.9" 12, "-1" -1. Collapsed
// defaults to false and only 真 with blanks trimmed sets it; prefetch defaults to true and only a
// trimmed 假 clears it, so "true", "1", "false" and "" leave both at their defaults.
TEST_F(SettingsFile, ValuesAreReadLeniently) {
    // 收缩 and 预读下一章 take the same words: only the exact word turns the default around.
    struct Case {
        std::string collapsed, style;
        bool expectCollapsed;
        long long expectStyle;
        bool expectPrefetch;
    } cases[] = {
        {"真", "1", true, 1, true},     {"true", "2abc", false, 2, true},
        {"1", "abc", false, 0, true},   {" 真 ", "12.9", true, 12, true},
        {"假", "-1", false, -1, false}, {" 假 ", "1", false, 1, false},
        {"false", "1", false, 1, true}, {"", "1", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collapsed + " / " + c.style);
        // Written by hand, as a user would, so blanks around a value stay in the file.
        test::WriteBytes(SettingsPath(), "[系统设置]\r\n收缩="_gbk + Utf8ToGbk(c.collapsed) +
                                             "\r\n窗体风格="_gbk + c.style + "\r\n预读下一章="_gbk +
                                             Utf8ToGbk(c.collapsed) + "\r\n");
        Settings s = ReadSettings(SettingsPath());
        EXPECT_EQ(s.directoryCollapsed, c.expectCollapsed) << c.collapsed;
        EXPECT_EQ(s.windowStyle, c.expectStyle) << c.style;
        EXPECT_EQ(s.prefetchNextChapter, c.expectPrefetch) << c.collapsed;
    }
}

TEST_F(SettingsFile, LocalPositionHasItsOwnSection) {
    // The local position has its own section and key; IniRead confirms it there directly.
    ASSERT_TRUE(WriteLocalPosition(SettingsPath(), "123456|40001"));
    EXPECT_EQ(ReadLocalPosition(SettingsPath()), "123456|40001");
    EXPECT_EQ(IniRead(SettingsPath(), "本地txt"_gbk, "用户读取"_gbk, ""), "123456|40001");
}

// Red is the low byte, then green, then blue: 8388608 = 128×65536 is blue 128, and red 255 alone
// is 255.
TEST(Colours, WindowsColourValuesAreBgrInDecimal) {
    EXPECT_EQ(RgbFromColourValue(15527148), (Rgb{236, 236, 236}));
    EXPECT_EQ(RgbFromColourValue(8388608), (Rgb{0, 0, 128}));
    EXPECT_EQ(ColourValueFromRgb({0, 0, 128}), 8388608);
    EXPECT_EQ(ColourValueFromRgb({255, 0, 0}), 255);
}

// tm_mon counts from zero, so 11 prints as 12. Month and day lose their leading zeros, while the
// time fields keep two digits.
TEST(ActivityLog, TimeStampLeavesOutLeadingZerosOfTheDateOnly) {
    std::tm t{};
    t.tm_year = 2010 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 8;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(FormatLogTimestamp(t), "2010-12-8 09:05:03");
    // A log line is the timestamp, a full-width colon, two spaces, the text and CR LF.
    EXPECT_EQ(FormatLogLine(t, "假"_gbk), "2010-12-8 09:05:03：  假\r\n"_gbk);
}

TEST(StartPage, DecipheringGivesAnHtmlPage) {
    std::string page = StartPageBytes();
    EXPECT_EQ(page.rfind("<html>", 0), 0u);
    EXPECT_NE(page.find("岚溪小说阅读器"_gbk), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
    // The keystream is its own inverse.
    EXPECT_EQ(DecipherEmbedded(DecipherEmbedded("any block")), "any block");
}

TEST_F(SettingsFile, StartPageAndUpdateLeftoversOnDisk) {
    std::filesystem::path page = home.root() / "findex.html";
    test::WriteBytes(page, "old content that is longer than the page itself ... ");
    // The old file is longer than the page, so exact equality afterwards shows the write replaces
    // the whole content, not just its start.
    ASSERT_TRUE(WriteStartPage(page));
    EXPECT_EQ(test::ReadBytes(page), StartPageBytes());

    for (const char* name : {"zip.exe", "update.dll", "update.zip"}) {
        test::WriteBytes(home.home() / name, "x");
    }
    test::WriteBytes(home.home() / "keep.txt", "x");
    // Only the three update names are removed from the home folder; keep.txt shows that other
    // files stay.
    CleanUpdateLeftovers();
    EXPECT_FALSE(std::filesystem::exists(home.home() / "zip.exe"));
    EXPECT_FALSE(std::filesystem::exists(home.home() / "update.dll"));
    EXPECT_FALSE(std::filesystem::exists(home.home() / "update.zip"));
    EXPECT_TRUE(std::filesystem::exists(home.home() / "keep.txt"));
}

} // namespace
