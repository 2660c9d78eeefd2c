/*
 * These tests check that update archives are unpacked into the program folder, or refused with
 * nothing written. Archives are built in memory with `BuildZip`. They are unpacked into a
 * `program` folder inside a `TempHome`, which is seeded with an old program file and a file that
 * must survive. `snapshot` and `permissions` read the folder back. One test unpacks a mixed
 * archive and checks contents, modes, reported names and progress. Another runs a table of bad
 * archives, each of which must name its problem and entry and leave the folder as it was. A third
 * checks that `CheckUpdateArchive` lists entries.
 */
#include "update/update_archive.h"

#include "support/temp_home.h"
#include "support/zip_builder.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lanxi;
using test::BuildZip;
using test::ZipEntry;

namespace {

namespace fs = std::filesystem;

// Every file under `dir` with its bytes, so a test can see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // A symlink is checked before `is_directory`, because `is_directory` follows links and would
    // report a link to a folder as `folder`. The iterator does not descend through directory
    // links, so the contents of `outside` never appear here.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        files[rel] = e.is_symlink()     ? "link"
                     : e.is_directory() ? "folder"
                                        : test::ReadBytes(e.path());
    }
    return files;
}

// The mode is masked to 07777, which keeps the set-ID and sticky bits. That lets a test see that
// those bits were cleared.
unsigned permissions(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

class UpdateArchive : public ::testing::Test {
protected:
    test::TempHome home;
    fs::path dest = home.root() / "program";

    void SetUp() override {
        fs::create_directories(dest);
        test::WriteBytes(dest / "lanxi-reader", "old program");
        test::WriteBytes(dest / "keep.txt", "kept");
    }
};

TEST_F(UpdateArchive, UnpacksEveryEntryReplacingFilesOfTheSameName) {
    // The assert makes sure of the premise: if the unpacker treated this byte as a path separator,
    // the file would land under a folder instead of as one file.
    const std::string gbkName = Utf8ToGbk("乗.txt"); // its second byte is a backslash
    ASSERT_EQ(gbkName[1], '\\');
    // The entries cover several modes. 0100755 stays 0755. 0104777 becomes 0755, losing set-ID and
    // group and other write. An entry with no mode gets 0644. There is also a folder entry, a
    // nested file whose folders have no entries, a GBK name and a UTF-8 name.
    const std::string archive = BuildZip({
        {"lanxi-reader", "new program", true, 0100755},
        {"docs/", "", false, 040755},
        {"data/rules/new.txt", std::string(100000, 'r'), true, 0104777}, // no set-ID, no o+w
        {"docs/stored.txt", "stored", false},
        {gbkName, "gbk name", true},
        {"说明.txt", "utf-8 name", true, 0, true},
    });
    std::vector<int> progress;
    UnpackOptions options;
    options.requiredFile = "lanxi-reader";
    options.progress = [&progress](int percent) { progress.push_back(percent); };

    const UnpackResult r = UnpackUpdateArchive(archive, dest, options);
    ASSERT_TRUE(r.ok()) << ArchiveProblemText(r.problem) << ": " << r.entry;
    // `written` lists files only, in archive order. The `docs/` folder entry is left out, and the
    // GBK name comes back as UTF-8.
    EXPECT_EQ(r.written, (std::vector<std::string>{"lanxi-reader", "data/rules/new.txt",
                                                   "docs/stored.txt", "乗.txt", "说明.txt"}));
    // `keep.txt` is still there, so unpacking adds and replaces files without clearing the folder.
    // `data` and `data/rules` are created even though the archive has no entries for them.
    EXPECT_EQ(snapshot(dest), (std::map<std::string, std::string>{
                                  {"data", "folder"},
                                  {"data/rules", "folder"},
                                  {"data/rules/new.txt", std::string(100000, 'r')},
                                  {"docs", "folder"},
                                  {"docs/stored.txt", "stored"},
                                  {"keep.txt", "kept"},
                                  {"lanxi-reader", "new program"},
                                  {"乗.txt", "gbk name"},
                                  {"说明.txt", "utf-8 name"},
                              }));
    EXPECT_EQ(permissions(dest / "lanxi-reader"), 0755u);
    EXPECT_EQ(permissions(dest / "data/rules/new.txt"), 0755u);
    EXPECT_EQ(permissions(dest / "docs/stored.txt"), 0644u);
    // Progress must rise without going back and end at 100.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(UpdateArchive, AnUnsafeOrDamagedArchiveIsRefusedWithNothingWritten) {
    fs::create_directories(home.root() / "outside");
    // `linked` is a symlink inside the destination that points outside it. An entry written
    // through it would land in `outside`, which the loop checks stays empty.
    fs::create_symlink(home.root() / "outside", dest / "linked");
    std::vector<ZipEntry> tooMany;
    // The loop runs from 0 to 10000 inclusive, which makes 10001 entries, the count the case below
    // expects to be refused as too many.
    for (int i = 0; i <= 10000; ++i) {
        tooMany.push_back({"f" + std::to_string(i), "", false});
    }
    const std::string fine = "new program";
    // 8 << 20 is 8,388,608 zero bytes, which compress well. The header claims 100.
    ZipEntry bomb{"lanxi-reader", std::string(8 << 20, '\0'), true};
    bomb.declaredSize = 100; // the header lies: 8 MiB come out
    ZipEntry badCrc{"b.txt", "payload", false};
    badCrc.declaredSize = 7;
    badCrc.declaredCrc = 1234;
    ZipEntry huge{"big.bin", "tiny", false};
    huge.declaredSize = kMaxUnpackedBytes + 1;
    ZipEntry halfOfTwo{"half.bin", "", false};
    // Each entry declares kMaxUnpackedBytes / 2 + 1, which is under the limit alone. Together they
    // make kMaxUnpackedBytes + 2, so the refusal names the second entry, `half2.bin`.
    halfOfTwo.declaredSize = kMaxUnpackedBytes / 2 + 1;
    ZipEntry halfOfTwoAgain = halfOfTwo;
    halfOfTwoAgain.name = "half2.bin";

    struct Case {
        const char* what;
        std::string archive;
        ArchiveProblem problem;
        std::string entry;
    } cases[] = {
        {"parent folder", BuildZip({{"lanxi-reader", fine}, {"../x", "evil"}}),
         ArchiveProblem::BadName, "../x"},
        {"parent folder inside", BuildZip({{"a/../../x", "evil"}}), ArchiveProblem::BadName,
         "a/../../x"},
        {"absolute", BuildZip({{"/abs", "evil"}}), ArchiveProblem::BadName, "/abs"},
        {"drive letter", BuildZip({{"C:x", "evil"}}), ArchiveProblem::BadName, "C:x"},
        {"backslashes", BuildZip({{"a\\..\\b", "evil"}}), ArchiveProblem::BadName, "a\\..\\b"},
        {"empty part", BuildZip({{"a//b", "evil"}}), ArchiveProblem::BadName, "a//b"},
        {"symbolic link", BuildZip({{"lanxi-reader", fine}, {"l", "/etc/passwd", false, 0120777}}),
         ArchiveProblem::Link, "l"},
        {"device", BuildZip({{"d", "", false, 020644}}), ArchiveProblem::SpecialFile, "d"},
        {"through a link in the destination",
         BuildZip({{"lanxi-reader", fine}, {"linked/x", "evil"}}), ArchiveProblem::BlockedPath,
         "linked/x"},
        {"a file over a folder", BuildZip({{"docs", "x"}, {"docs/a", "y"}}),
         ArchiveProblem::Duplicate, "docs/a"},
        {"the same name twice", BuildZip({{"a", "x"}, {"a", "y"}}), ArchiveProblem::Duplicate, "a"},
        {"10001 entries", BuildZip(tooMany), ArchiveProblem::TooManyEntries, ""},
        {"declared size lies", BuildZip({bomb}), ArchiveProblem::SizeMismatch, "lanxi-reader"},
        {"declared over 512 MiB", BuildZip({huge}), ArchiveProblem::TooLarge, "big.bin"},
        {"together over 512 MiB", BuildZip({halfOfTwo, halfOfTwoAgain}), ArchiveProblem::TooLarge,
         "half2.bin"},
        {"checksum wrong after a good entry", BuildZip({{"lanxi-reader", fine}, badCrc}),
         ArchiveProblem::Damaged, "b.txt"},
        {"no program file", BuildZip({{"other", fine}}), ArchiveProblem::MissingFile,
         "lanxi-reader"},
        {"not an archive", "PK\x03\x04 but nothing more", ArchiveProblem::NotAnArchive, ""},
    };
    // One snapshot is taken before any case runs. Every case is compared against it, so no case
    // may leave even a partial file behind.
    const auto before = snapshot(dest);
    UnpackOptions options;
    options.requiredFile = "lanxi-reader";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UnpackResult r = UnpackUpdateArchive(c.archive, dest, options);
        EXPECT_EQ(r.problem, c.problem) << ArchiveProblemText(r.problem);
        EXPECT_EQ(r.entry, c.entry);
        EXPECT_TRUE(r.written.empty());
        EXPECT_EQ(snapshot(dest), before);
        EXPECT_TRUE(fs::is_empty(home.root() / "outside"));
    }
}

TEST_F(UpdateArchive, CheckListsTheEntriesWithoutWriting) {
    // The folder entry `dir/` is reported as `dir` with the directory flag set. Mode 0100700 is
    // reported as 0700, without the file-type bits, and the size is the 3 bytes of content.
    const ArchiveCheck check =
        CheckUpdateArchive(BuildZip({{"dir/", "", false}, {"dir/a.txt", "abc", true, 0100700}}));
    ASSERT_EQ(check.problem, ArchiveProblem::None);
    ASSERT_EQ(check.entries.size(), 2u);
    EXPECT_EQ(check.entries[0].name, "dir");
    EXPECT_TRUE(check.entries[0].directory);
    EXPECT_EQ(check.entries[1].name, "dir/a.txt");
    EXPECT_EQ(check.entries[1].size, 3u);
    EXPECT_EQ(check.entries[1].mode, 0700u);
}

} // namespace
