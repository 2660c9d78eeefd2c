// The update end to end on loopback: the demo site announces a newer version, RunUpdater
// writes out and loads the updater library, whose download window fetches and verifies the
// archive and starts the unpacker, which replaces the program and starts the new one. The
// library and the unpacker run unattended (LANXI_UPDATE_UNATTENDED=1): no questions.
#include "net/http_client.h"
#include "rules/extraction.h"
#include "support/temp_home.h"
#include "support/zip_builder.h"
#include "text/gbk_convert.h"
#include "tools/demo_site/demo_archive.h"
#include "tools/demo_site/demo_site.h"
#include "update/update_signature.h"
#include "update/updater_loader.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

namespace fs = std::filesystem;

// A shell script that writes old_started.txt if it is ever run. The tests compare its bytes to see
// it was not replaced, and check that the file is absent to see it never ran.
constexpr const char* kOldProgram = "#!/bin/sh\necho old > old_started.txt\n";

// Tests only the owner's execute bit. It is false when stat fails, for example when the file is
// missing.
bool executable(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

// Polls for a file the detached processes write; they need well under a second unattended.
bool appears(const fs::path& p) {
    // At most 300 polls of 50 ms each, so the wait gives up after about 15 s.
    for (int i = 0; i < 300 && !fs::exists(p); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(p);
}

// Only used in failure messages: the names in the folder, each followed by a space.
std::string listing(const fs::path& folder) {
    std::string names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names += e.path().filename().string() + " ";
    }
    return names;
}

class Updater : public ::testing::Test {
protected:
    void SetUp() override {
        // This is set before anything runs, so neither the library nor the unpacker asks
        // questions.
        setenv("LANXI_UPDATE_UNATTENDED", "1", 1);
        test::WriteBytes(dir / "lanxi-reader", kOldProgram);
        // The old program is executable, as an installed one would be.
        fs::permissions(dir / "lanxi-reader", fs::perms(0755));
        demo::DemoOptions options;
        options.announcedVersion = "2.5";
        options.downloadMode = "下载文件";
        site = std::make_unique<demo::DemoSite>(options);
        ASSERT_TRUE(site->start());
        // The address and signature are read from the site's own update page, so the tests use
        // what the demo site actually announces.
        const std::string page = FetchPageText(
            "http://lanxi.localhost:" + std::to_string(site->port()) + "/update.html");
        // The markers go through _gbk so they are in the program's text, the form the page text is
        // compared in.
        const std::string block = ExtractBetween(page, "////开始"_gbk, "////结束"_gbk);
        address = ExtractBetween(block, "下载地址="_gbk, "@@@");
        signature = ExtractBetween(block, "签名="_gbk, "@@@");
    }

    test::TempHome home; // its folder is the program directory
    // home is declared before dir, so it is constructed first and dir can take its folder.
    fs::path dir = home.home();
    std::unique_ptr<demo::DemoSite> site;
    std::string address;
    std::string signature;
};

TEST_F(Updater, AVerifiedArchiveReplacesTheProgramWhichIsThenStarted) {
    // The arguments are the download address, the archive's name in the folder, the program to
    // replace, the signature and the key that checks it.
    ASSERT_TRUE(
        RunUpdater(address, "update.zip", "lanxi-reader", signature, demo::DemoUpdatePublicKey()))
        << "address " << address << ", signature " << signature;
    ASSERT_TRUE(appears(dir / demo::kDemoStartedMarker))
        << "the new program did not start; the folder holds: " << listing(dir);
    // The new program writes its version into the marker when it starts, so "2.5\n" shows that the
    // replacement is the one that ran.
    EXPECT_EQ(test::ReadBytes(dir / demo::kDemoStartedMarker), "2.5\n");
    EXPECT_EQ(test::ReadBytes(dir / "lanxi-reader"), demo::DemoUpdateProgram("2.5"));
    EXPECT_TRUE(executable(dir / "lanxi-reader"));
    EXPECT_TRUE(fs::exists(dir / "demo_update_notes.txt"));
    // After a good update the library, the backup and the archive are removed, and the old program
    // never ran.
    for (const char* gone : {"update.dll", "lanxi-reader.bak", "update.zip", "old_started.txt"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(fs::exists(dir / gone));
    }
}

TEST_F(Updater, AWronglySignedOrUnsignedArchiveInstallsNothing) {
    // A genuine signature made with the right private key, but over the 2.6 archive, so it does
    // not fit the 2.5 bytes that are downloaded.
    const std::string otherSignature =
        *SignUpdateArchive(demo::DemoUpdateArchive("2.6"), demo::DemoUpdatePrivateKey());
    // Each case changes one input of the good run: the signature's bytes, the signature itself, or
    // the key.
    struct Case {
        const char* what;
        std::string signature;
        std::string key;
    } cases[] = {
        {"signature of other bytes", otherSignature, std::string(demo::DemoUpdatePublicKey())},
        {"no signature", "", std::string(demo::DemoUpdatePublicKey())},
        {"another key", signature,
         "-----BEGIN PUBLIC KEY-----\n"
         "MCowBQYDK2VwAyEAekeGXGFyjOpwTcYIxLzPNdebMP8r6NEbtfPTDAq2PjA=\n"
         "-----END PUBLIC KEY-----\n"},
    };
    // SetUp runs once for all cases. The checks after each case confirm nothing was written, which
    // also leaves the folder as SetUp made it for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RunUpdater(address, "update.zip", "lanxi-reader", c.signature, c.key));
        EXPECT_EQ(test::ReadBytes(dir / "lanxi-reader"), kOldProgram);
        // zip.exe is listed too: the unpacker must not even be written out when verification
        // fails.
        for (const char* never :
             {"update.dll", "update.zip", "zip.exe", "lanxi-reader.bak", "demo_update_notes.txt"}) {
            SCOPED_TRACE(never);
            EXPECT_FALSE(fs::exists(dir / never));
        }
    }
}

TEST_F(Updater, TheDownloadWindowShowsHowFarTheDownloadGot) {
    // A body that takes 3 s to come (and is no signed archive): the window is looked at while
    // it waits, after both timers have ticked.
    struct Seen {
        QString title;
        QSize size;
        std::map<QString, QString> labels;
        bool savedHidden = false;
        QString cancel;
        bool cancelHidden = false;
    } seen;
    // The timer fires only if an event loop runs while RunUpdater waits. 1300 ms falls inside the
    // 3000 ms delay.
    QTimer::singleShot(1300, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Only a visible window with this title is read. If there is none, seen keeps its
            // defaults and the checks below fail.
            if (!w->isVisible() || w->windowTitle() != QStringLiteral("下载")) {
                continue;
            }
            seen.title = w->windowTitle();
            seen.size = w->size();
            for (const char* name : {"标签", "下载速度", "已经下载", "下载保存"}) {
                if (auto* label = w->findChild<QLabel*>(QString::fromUtf8(name))) {
                    seen.labels[QString::fromUtf8(name)] = label->text();
                }
            }
            seen.savedHidden = w->findChild<QLabel*>(QStringLiteral("下载保存"))->isHidden();
            auto* cancel = w->findChild<QPushButton*>(QStringLiteral("取消"));
            seen.cancel = cancel->text();
            seen.cancelHidden = cancel->isHidden();
        }
    });
    // This body comes after 3000 ms and is not a signed archive.
    const std::string slow =
        "http://lanxi.localhost:" + std::to_string(site->port()) + "/test/delay?ms=3000";
    // RunUpdater returns false because the body it receives cannot be verified.
    EXPECT_FALSE(
        RunUpdater(slow, "update.zip", "lanxi-reader", signature, demo::DemoUpdatePublicKey()));
    EXPECT_EQ(seen.title, QStringLiteral("下载"));
    EXPECT_EQ(seen.size, QSize(348, 116));
    // All counters read 0 because at 1300 ms no byte of the delayed body has arrived.
    EXPECT_EQ(
        seen.labels,
        (std::map<QString, QString>{
            {QStringLiteral("标签"), QStringLiteral("正在下载...已完成：0%")},
            {QStringLiteral("下载速度"), QStringLiteral("下载速度：0KB/s ")},
            {QStringLiteral("已经下载"), QStringLiteral("已经下载：0KB(文件总大小：0KB)")},
            {QStringLiteral("下载保存"), QStringLiteral("下载保存到：") +
                                             QString::fromStdString((dir / "update.zip").string())},
        }));
    EXPECT_TRUE(seen.savedHidden);
    EXPECT_EQ(seen.cancel, QStringLiteral("取  消"));
    EXPECT_TRUE(seen.cancelHidden);
    EXPECT_FALSE(fs::exists(dir / "update.zip")) << "an unverified download is deleted";
}

TEST_F(Updater, NothingIsDownloadedForAProgramThatIsNotInTheProgramDirectory) {
    // One call names a program that is not in the folder, and the other leaves the folder through
    // "..". Neither gets as far as writing the library or the archive.
    EXPECT_FALSE(
        RunUpdater(address, "update.zip", "other-program", signature, demo::DemoUpdatePublicKey()));
    EXPECT_FALSE(RunUpdater(address, "update.zip", "../lanxi-reader", signature,
                            demo::DemoUpdatePublicKey()));
    EXPECT_FALSE(fs::exists(dir / "update.dll"));
    EXPECT_FALSE(fs::exists(dir / "update.zip"));
}

// The unpacker on its own, started as the library starts it, from its own folder.
class Unpacker : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LANXI_UPDATE_UNATTENDED", "1", 1);
        // LANXI_UNPACKER is the path of the built unpacker. It is copied as zip.exe into the
        // folder it works on.
        fs::copy_file(LANXI_UNPACKER, dir / "zip.exe");
    }

    int run(const std::vector<std::string>& args) {
        // Each argument is single-quoted for the shell, and an embedded quote becomes '\'' (close,
        // escaped quote, reopen). For example, it's is passed as 'it'\''s'.
        std::string command = "cd '" + dir.string() + "' && ./zip.exe";
        for (const std::string& a : args) {
            std::string quoted;
            for (char c : a) {
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            }
            command += " '" + quoted + "'";
        }
        const int status = std::system((command + " 2>/dev/null").c_str());
        // The unpacker's exit code, or -1 when it did not exit normally, for example when a signal
        // killed it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TempHome home;
    fs::path dir = home.home();
};

TEST_F(Unpacker, ARefusedOrDamagedArchiveLeavesTheOldProgramInPlace) {
    test::ZipEntry damaged{"lanxi-reader", "new", false};
    damaged.declaredSize = 3;
    // The declared CRC is set by hand, so this entry is the damaged one.
    damaged.declaredCrc = 1;
    struct Case {
        const char* what;
        std::string archive; // empty: no archive file at all
    } cases[] = {
        {"entry leaving the folder", test::BuildZip({{"lanxi-reader", "new"}, {"../x", "evil"}})},
        {"damaged entry", test::BuildZip({{"notes.txt", "new notes"}, damaged})},
        {"no program inside", test::BuildZip({{"notes.txt", "new notes"}})},
        {"no archive", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts over with the old program and a file named update.dll, and any archive
        // from the previous case is removed.
        test::WriteBytes(dir / "lanxi-reader", kOldProgram);
        test::WriteBytes(dir / "update.dll", "library");
        fs::remove(dir / "update.zip");
        // The "no archive" case leaves update.zip absent.
        if (!c.archive.empty()) {
            test::WriteBytes(dir / "update.zip", c.archive);
        }
        // Each refusal exits with status 1.
        EXPECT_EQ(run({"update", "update.zip", "lanxi-reader"}), 1);
        EXPECT_EQ(test::ReadBytes(dir / "lanxi-reader"), kOldProgram);
        EXPECT_FALSE(fs::exists(dir / "lanxi-reader.bak"));
        // update.dll is removed even when the archive is refused.
        EXPECT_FALSE(fs::exists(dir / "update.dll"));
        EXPECT_FALSE(fs::exists(dir / "notes.txt"));
        // The "../x" entry must not be written anywhere above the folder.
        EXPECT_FALSE(fs::exists(home.root() / "x"));
    }
}

TEST_F(Unpacker, FewerThanThreeArgumentsDoNothing) {
    test::WriteBytes(dir / "lanxi-reader", kOldProgram);
    test::WriteBytes(dir / "update.zip", test::BuildZip({{"lanxi-reader", "new"}}));
    // With only two arguments the unpacker exits 0 and touches nothing; the archive stays where it
    // is.
    EXPECT_EQ(run({"update", "update.zip"}), 0);
    EXPECT_EQ(test::ReadBytes(dir / "lanxi-reader"), kOldProgram);
    EXPECT_TRUE(fs::exists(dir / "update.zip"));
}

} // namespace

namespace {

// The unpacker verifies the bytes it unpacks: an archive put in place of the verified one
// after the library's check installs nothing.
TEST_F(Unpacker, OnlyTheArchiveTheSignatureBelongsToIsUnpacked) {
    const std::string signedArchive = test::BuildZip({{"lanxi-reader", "signed program"}});
    const std::string other = test::BuildZip({{"lanxi-reader", "someone else's program"}});
    // value_or turns a failed signing into an empty string, which the next line stops on, since an
    // empty signature would be refused anyway and the test would prove nothing.
    const std::string signature =
        SignUpdateArchive(signedArchive, demo::DemoUpdatePrivateKey()).value_or("");
    ASSERT_FALSE(signature.empty());
    const std::string key(BuiltInUpdatePublicKey());

    test::WriteBytes(dir / "lanxi-reader", kOldProgram);
    test::WriteBytes(dir / "update.zip", other);
    // With a signature and a key passed, the unpacker checks the bytes actually in update.zip.
    // Those are the other archive's, so it refuses.
    EXPECT_EQ(run({"update", "update.zip", "lanxi-reader", signature, key}), 1);
    EXPECT_EQ(test::ReadBytes(dir / "lanxi-reader"), kOldProgram);
    EXPECT_FALSE(fs::exists(dir / "lanxi-reader.bak"));
}

} // namespace
