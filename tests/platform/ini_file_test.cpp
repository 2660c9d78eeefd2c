/*
 * Exercises the INI reader and writer on files in a temporary home. Reads match sections and keys
 * without regard to case, take the first match, trim unquoted values and handle GBK names byte
 * pair by byte pair. Writes replace the whole file at once, change only the affected line or add
 * one, keep line endings, permissions and all other bytes, and quote values the reader would
 * alter. Names that would break the layout are refused.
 */
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "support/temp_home.h"
#include "text/gbk_convert.h"

#include <gtest/gtest.h>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// read() falls back to "<default>" so a missing key can be told apart from an empty value.
class IniFile : public ::testing::Test {
protected:
    test::TempHome home;
    std::filesystem::path path = home.root() / "t.ini";
    std::string read(const std::string& section, const std::string& key) {
        return IniRead(path, section, key, "<default>");
    }
};

// Only the first section named main, in any case, is searched, so the later [MAIN] is ignored, and
// within it the first "dup" wins. Blanks around an unquoted value are trimmed and a fully quoted
// value loses just its quotes, while a lone opening quote stays. Lines without "=" are skipped,
// the value runs from the first "=", and LF-only lines read like CRLF ones.
TEST_F(IniFile, ReadsWithProfileSemantics) {
    test::WriteBytes(path, "; comment line without equals\r\n"
                           "[Main]\r\n"
                           "  Plain = value with blanks   \r\n"
                           "quoted=\"  kept inside  \"\r\n"
                           "half=\"open\r\n"
                           "empty=\r\n"
                           "dup=first\r\n"
                           "dup=second\r\n"
                           "no equals here\r\n"
                           "eq=a=b\r\n"
                           "[other]\r\n"
                           "plain=other\r\n"
                           "[MAIN]\r\n"
                           "late=ignored, the first section wins\r\n"
                           "[lf]\n"
                           "unix=yes\n");
    struct Case {
        std::string section, key, expected;
    } cases[] = {
        {"main", "PLAIN", "value with blanks"},
        {"Main", "quoted", "  kept inside  "},
        {"Main", "half", "\"open"},
        {"Main", "empty", ""},
        {"Main", "dup", "first"},
        {"Main", "eq", "a=b"},
        {"Main", "missing", "<default>"},
        {"Main", "late", "<default>"},
        {"other", "plain", "other"},
        {"absent", "plain", "<default>"},
        {"lf", "unix", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        EXPECT_EQ(read(c.section, c.key), c.expected);
    }
    // A file that does not exist reads as the default instead of failing.
    EXPECT_EQ(IniRead(home.root() / "missing.ini", "a", "b", "dflt"), "dflt");
}

TEST_F(IniFile, MatchesGbkNamesAndCutsLongValuesAtACharacterBoundary) {
    // The value is 1 + 6000 × 2 = 12001 bytes, past the read limit, so the cut must land inside
    // the run of two-byte characters.
    std::string longValue = "a";
    for (int i = 0; i < 6000; ++i) {
        longValue += "读"_gbk;
    }
    test::WriteBytes(path, "[系统设置]\r\n文字大小=20\r\nlong="_gbk + longValue + "\r\n");
    EXPECT_EQ(IniRead(path, "系统设置"_gbk, "文字大小"_gbk, ""), "20");
    std::string cut = IniRead(path, "系统设置"_gbk, "long", "");
    EXPECT_EQ(cut.size(), 10239u); // "a" plus 5119 whole characters
    // A whole character in the last two bytes shows that no lone lead byte was left at the end.
    EXPECT_EQ(cut.substr(cut.size() - 2), "读"_gbk);

    // "礭" is B5 5D: its second byte is "]" but does not end the section name.
    ASSERT_TRUE(IniWrite(path, "礭节"_gbk, "k", "v"));
    // The read finds the section, so the name scan steps over byte pairs instead of stopping at
    // the first "]" byte.
    EXPECT_EQ(IniRead(path, "礭节"_gbk, "k", ""), "v");
}

// Writing X under "a" finds the existing [A] and rewrites only that line, in the caller's
// spelling. A new key goes after the section's last key line and before the blank line, ending in
// CRLF. A new section is appended even though the last line ends in bare LF, and the CR LF inside
// the value is dropped.
TEST_F(IniFile, WritesKeepEveryOtherByte) {
    const std::string original = "; keep me\r\n[A]\r\nx=1\r\ny = 2 \r\n\r\n[B]\nz=3\n";
    test::WriteBytes(path, original);

    ASSERT_TRUE(IniWrite(path, "a", "X", "one"));
    EXPECT_EQ(test::ReadBytes(path), "; keep me\r\n[A]\r\nX=one\r\ny = 2 \r\n\r\n[B]\nz=3\n");

    ASSERT_TRUE(IniWrite(path, "A", "new", "v"));
    EXPECT_EQ(test::ReadBytes(path),
              "; keep me\r\n[A]\r\nX=one\r\ny = 2 \r\nnew=v\r\n\r\n[B]\nz=3\n");

    ASSERT_TRUE(IniWrite(path, "C", "k", "line\r\nbreak"));
    EXPECT_EQ(
        test::ReadBytes(path),
        "; keep me\r\n[A]\r\nX=one\r\ny = 2 \r\nnew=v\r\n\r\n[B]\nz=3\n[C]\r\nk=linebreak\r\n");
    EXPECT_EQ(IniRead(path, "c", "K", ""), "linebreak");
}

// Missing parent folders are created. When the last line has no ending, an added key gets CRLF
// before it and none after. A new section starts a fresh line and ends with CRLF.
TEST_F(IniFile, WritesCreateFilesAndFinishUnterminatedLines) {
    std::filesystem::path fresh = home.root() / "new" / "dir" / "s.ini";
    ASSERT_TRUE(IniWrite(fresh, "S", "k", "v"));
    EXPECT_EQ(test::ReadBytes(fresh), "[S]\r\nk=v\r\n");

    test::WriteBytes(path, "[S]\r\nk=v");
    ASSERT_TRUE(IniWrite(path, "S", "k2", "w"));
    EXPECT_EQ(test::ReadBytes(path), "[S]\r\nk=v\r\nk2=w");
    ASSERT_TRUE(IniWrite(path, "T", "k", "x"));
    EXPECT_EQ(test::ReadBytes(path), "[S]\r\nk=v\r\nk2=w\r\n[T]\r\nk=x\r\n");
}

// A final lone CR counts as the end of a line, so only the missing LF is supplied before the new
// text and existing lines keep their bytes. Each row also checks that a key read before the write
// reads the same afterwards.
TEST_F(IniFile, WritesAfterALastLineEndingInALoneCarriageReturn) {
    struct Case {
        const char* name;
        std::string original, section, key, expected;
    } cases[] = {
        {"key added to the section", "[a]\r\nk=v\r", "a", "x", "[a]\r\nk=v\r\nx=1"},
        {"key added after the header", "[a]\r", "a", "x", "[a]\r\nx=1"},
        {"section added", "[a]\r\nk=v\r", "b", "x", "[a]\r\nk=v\r\n[b]\r\nx=1\r\n"},
        {"two carriage returns", "[a]\r\nk=v\r\r", "a", "x", "[a]\r\nk=v\r\r\nx=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(path, c.original);
        const std::string before = read("a", "k");
        ASSERT_TRUE(IniWrite(path, c.section, c.key, "1"));
        EXPECT_EQ(test::ReadBytes(path), c.expected);
        EXPECT_EQ(read(c.section, c.key), "1");
        EXPECT_EQ(read("a", "k"), before);
    }
}

// A value is quoted when the reader would otherwise trim it or strip its outer quotes, so " a" is
// written as k=" a". Values that read back unchanged go out bare, including a single quote or a
// quote at one end only. Line breaks are removed first, so "a \r\n" becomes "a " and is then
// quoted.
TEST_F(IniFile, ValuesTheReaderWouldChangeAreWrittenQuoted) {
    struct Case {
        const char* name;
        std::string value, line;
    } cases[] = {
        {"leading blank", " a", "k=\" a\""},
        {"trailing blank", "a|b| ", "k=\"a|b| \""},
        {"trailing tab", "a\t", "k=\"a\t\""},
        {"only blanks", "   ", "k=\"   \""},
        {"enclosed in quotes", "\"q\"", "k=\"\"q\"\""},
        {"a bare pair of quotes", "\"\"", "k=\"\"\"\""},
        {"quoted with blanks outside", " \"q\" ", "k=\" \"q\" \""},
        // Values the reader keeps as they are go out as they are.
        {"plain", "a b", "k=a b"},
        {"empty", "", "k="},
        {"one quote", "\"", "k=\""},
        {"quote at one end only", "\"open", "k=\"open"},
        {"blank before a line break", "a \r\n", "k=\"a \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        ASSERT_TRUE(IniWrite(path, "S", "k", c.value));
        EXPECT_EQ(test::ReadBytes(path), "[S]\r\n" + c.line + "\r\n");
        std::string expected = c.value;
        // The reader sees the written value minus its CR and LF bytes, which is what the next line
        // compares against.
        std::erase_if(expected, [](char ch) { return ch == '\r' || ch == '\n'; });
        EXPECT_EQ(read("S", "k"), expected);
    }

    // The same through one replacement of several values, over keys that exist already.
    test::WriteBytes(path, "[S]\r\nold= x \r\nplain=1\r\n");
    // The bulk write quotes in the same way both when it overwrites existing keys and when it adds
    // a new section.
    ASSERT_TRUE(
        IniWriteAll(path, {{"S", "old", " kept "}, {"S", "plain", "2"}, {"T", "q", "\"\""}}));
    EXPECT_EQ(test::ReadBytes(path), "[S]\r\nold=\" kept \"\r\nplain=2\r\n[T]\r\nq=\"\"\"\"\r\n");
    EXPECT_EQ(read("S", "old"), " kept ");
    EXPECT_EQ(read("T", "q"), "\"\"");

    // At the read limit the quotes come off before the cut, so a value of exactly the limit
    // reads back whole and a longer one loses its end as an unquoted one does.
    const std::string atLimit = std::string(kIniValueLimit - 1, 'x') + " ";
    ASSERT_TRUE(IniWrite(path, "S", "long", atLimit));
    EXPECT_EQ(read("S", "long"), atLimit);
    ASSERT_TRUE(IniWrite(path, "S", "long", atLimit + "y"));
    EXPECT_EQ(read("S", "long"), atLimit);
}

TEST_F(IniFile, WriteAllLandsInOneReplacementAndLeavesNoTemporaryFiles) {
    // S's keys end up together although T was written between them, so the bulk write groups
    // values by section before writing the file.
    ASSERT_TRUE(IniWriteAll(path, {{"S", "a", "1"}, {"T", "b", "2"}, {"S", "c", "3"}}));
    EXPECT_EQ(test::ReadBytes(path), "[S]\r\na=1\r\nc=3\r\n[T]\r\nb=2\r\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.root())) {
        ++files;
    }
    // Exactly four entries means the replacement left no temporary file beside t.ini.
    EXPECT_EQ(files, 4u); // home/, config/, temp/ and t.ini
}

TEST_F(IniFile, FoldersAndOversizedFilesReadAsMissing) {
    // A folder reads as the default, and ReadFileBytes fails on it. Its second argument is a
    // maximum size in bytes, so a 100-byte file fails at 99 and loads at 100.
    EXPECT_EQ(IniRead(home.root(), "a", "b", "dflt"), "dflt"); // a folder, not a file
    EXPECT_FALSE(ReadFileBytes(home.root()));
    test::WriteBytes(path, std::string(100, 'x'));
    EXPECT_FALSE(ReadFileBytes(path, 99));
    EXPECT_EQ(ReadFileBytes(path, 100)->size(), 100u);
    EXPECT_FALSE(IniWrite(home.root(), "S", "k", "v")); // never replaces a folder
    EXPECT_TRUE(std::filesystem::is_directory(home.root()));
}

TEST_F(IniFile, NamesLoseTheirBlanksOnBothSides) {
    // Blanks and tabs around names are trimmed both when writing and when looking up. A trailing
    // 0xB5 before a blank is half a two-byte character, so that name is refused instead of
    // trimmed.
    ASSERT_TRUE(IniWrite(path, " S ", " k ", "v"));
    EXPECT_EQ(test::ReadBytes(path), "[S]\r\nk=v\r\n");
    EXPECT_EQ(IniRead(path, "S", "k", ""), "v");
    EXPECT_EQ(IniRead(path, "\tS", "k ", ""), "v");
    EXPECT_FALSE(IniWrite(path, "S\xB5 ", "k", "v")); // a cut character before the blank
}

// The owner-only mode set after the first write survives the second write's replacement. An empty
// path makes WriteFileAtomically fail.
TEST_F(IniFile, ReplacingTheFileKeepsItsPermissions) {
    ASSERT_TRUE(IniWrite(path, "S", "k", "1"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    ASSERT_TRUE(IniWrite(path, "S", "k", "2"));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(IniRead(path, "S", "k", ""), "2");
    EXPECT_FALSE(WriteFileAtomically("", "x"));
}

// Refused names include empty ones, "=" in a key, line breaks or "]" in a section, a key that
// starts with "[" after trimming, and names ending in half a character. Every write fails, so the
// file is never created.
TEST_F(IniFile, RefusesNamesThatWouldBreakTheFile) {
    EXPECT_FALSE(IniWrite(path, "", "k", "v"));
    EXPECT_FALSE(IniWrite(path, "S", "", "v"));
    EXPECT_FALSE(IniWrite(path, "S", "a=b", "v"));
    EXPECT_FALSE(IniWrite(path, "S\r\n[T]", "k", "v"));
    EXPECT_FALSE(IniWrite(path, "S]x", "k", "v"));
    EXPECT_FALSE(IniWrite(path, "S", " [k", "v"));
    EXPECT_FALSE(IniWrite(path, "S", "k\xB5=x", "v")); // "=" is never a second byte
    EXPECT_FALSE(IniWrite(path, "S\xB5", "k", "v"));   // a cut character
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
