/*
 * Unit tests for the GBK text primitives and the charset conversions. Positions are 1-based byte
 * offsets, with -1 for failure. The cases are built so that a plain byte search would go wrong:
 * second bytes that look like ASCII letters or markup, damaged lead bytes, and four-byte GB18030
 * characters whose second and fourth bytes are digits. Several tests run find, replaceAll and
 * split on the same inputs, so all of them must agree on where characters start.
 */
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

// "\x81\x41" is one two-byte character whose second byte is the ASCII letter A;
// "\x81\x7C" one whose second byte is "|".
const std::string kTrailA = "\x81\x41";
const std::string kTrailBar = "\x81\x7C";

TEST(GbkFind, PositionsAreOneBasedAndFailuresMinusOne) {
    // from counts bytes from 1. A from below 1 acts as 1, a from past the length fails, and an
    // empty needle is found at 1 except in empty text.
    struct Case {
        std::string text, needle;
        gbk::Pos from;
        bool ignoreCase;
        gbk::Pos expected;
    } cases[] = {
        {"abcabc", "bc", 1, false, 2},
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "x", 1, false, -1},
        {"abc", "", 1, false, 1},
        {"", "", 1, false, -1},
        {"abc", "c", 4, false, -1},
        {"abc", "a", 0, false, 1},
        {"xABCx", "abc", 1, true, 2},
        {"xABCx", "abc", 1, false, -1},
        // Never inside a two-byte character, with or without case folding.
        {kTrailA + "BA", "A", 1, false, 4},
        {kTrailA + "ba", "A", 1, true, 4},
        {"\x81\x61", "A", 1, true, -1},
        {kTrailBar + "|", "|", 1, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.needle + " from " + std::to_string(c.from) +
                     (c.ignoreCase ? ", any case" : ""));
        EXPECT_EQ(gbk::find(c.text, c.needle, c.from, c.ignoreCase), c.expected);
    }
}

TEST(GbkFind, FindLastSkipsSecondBytes) {
    EXPECT_EQ(gbk::findLast("a/b/c", "/"), 4);
    EXPECT_EQ(gbk::findLast("abc", "/"), -1);
    // The A at byte 3 is the second byte of \x81\x41, so only the A at 1 counts, even when case is
    // ignored.
    EXPECT_EQ(gbk::findLast("A" + kTrailA, "a", true), 1);
}

TEST(GbkSlices, MidLeftRightAndRemoveAtKeepTheirEdges) {
    // mid takes a 1-based start and a length. A span running past the end is cut short, while a
    // start of 0 or past the end, or a length of 0, gives nothing. removeAt past the end leaves
    // the text as it is.
    EXPECT_EQ(gbk::mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(gbk::mid("abcdef", 5, 10), "ef");
    EXPECT_EQ(gbk::mid("abcdef", 0, 2), "");
    EXPECT_EQ(gbk::mid("abcdef", 7, 2), "");
    EXPECT_EQ(gbk::mid("abcdef", 2, 0), "");
    EXPECT_EQ(gbk::left("abc", 2), "ab");
    EXPECT_EQ(gbk::left("abc", -1), "");
    EXPECT_EQ(gbk::left("abc", 9), "abc");
    EXPECT_EQ(gbk::right("abc", 2), "bc");
    EXPECT_EQ(gbk::right("abc", 0), "");
    EXPECT_EQ(gbk::right("abc", 9), "abc");
    EXPECT_EQ(gbk::removeAt("abcdef", 2, 2), "adef");
    EXPECT_EQ(gbk::removeAt("abcdef", 9, 2), "abcdef");
}

TEST(GbkReplace, LeftToRightNonOverlappingWithLimits) {
    // aaaa loses two aa, not three, and three spaces become two, because matches do not overlap
    // and replaced text is not searched again.
    EXPECT_EQ(gbk::replaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(gbk::replaceAll("   ", "  ", " "), "  ");
    // A from of 2 leaves the first a alone; a count of 1 stops after the first replacement.
    EXPECT_EQ(gbk::replaceAll("abab", "a", "x", 2), "abxb");
    EXPECT_EQ(gbk::replaceAll("abab", "a", "x", 1, 1), "xbab");
    EXPECT_EQ(gbk::replaceAll("aBc", "b", "-", 1, -1, true), "a-c");
    EXPECT_EQ(gbk::replaceAll("abc", "", "x"), "abc");
    // The A inside \x81\x41 is not replaced.
    EXPECT_EQ(gbk::replaceAll(kTrailA + "A", "A", "x"), kTrailA + "x");
}

// A find text or separator from a hand-edited rule may end in a lone first byte; the search
// goes on at the next character start, never at the second byte the match ended before.
TEST(GbkReplace, FindTextsEndingInALoneFirstByteResumeAtACharacterStart) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text, find, replaced;
        V pieces;
    } cases[] = {
        // "a\xB0" matches at 0; \xB0 pairs with the next "a", so no match begins at 2.
        {"second byte spells the find text again",
         "a\xB0"
         "a\xB0"
         "x",
         "a\xB0", "-a\xB0x", V{"", "a\xB0x"}},
        {"match at the end of the text", "za\xB0", "a\xB0", "z-", V{"z"}},
        {"ascii second byte", "|\x81|b|", "|\x81", "-|b|", V{"", "|b|"}},
        // Characters a B0B0 B0a B0: the "a\xB0" at 4 begins on a second byte.
        {"no match on a second byte after it",
         "a\xB0\xB0\xB0"
         "a\xB0",
         "a\xB0",
         "-\xB0\xB0"
         "a\xB0",
         V{"", "\xB0\xB0"
               "a\xB0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbk::replaceAll(c.text, c.find, "-"), c.replaced);
        // The upper-cased find text with case ignored must give the same result, so the folding
        // path has to resume in the same way.
        EXPECT_EQ(gbk::replaceAll(c.text, gbk::upper(c.find), "-", 1, -1, true), c.replaced);
        EXPECT_EQ(gbk::split(c.text, c.find), c.pieces);
    }
}

TEST(GbkSplit, KeepsInnerEmptyPiecesAndDropsTheOneAfterAFinalSeparator) {
    using V = std::vector<std::string>;
    // Inner and leading empty pieces are kept, but the one after a trailing separator is not, so a
    // lone | gives one empty piece.
    EXPECT_EQ(gbk::split("a||b|", "|"), (V{"a", "", "b"}));
    EXPECT_EQ(gbk::split("|a", "|"), (V{"", "a"}));
    EXPECT_EQ(gbk::split("|", "|"), (V{""}));
    EXPECT_EQ(gbk::split("a%&b", "%&"), (V{"a", "b"}));
    EXPECT_EQ(gbk::split("", "|"), V{});
    EXPECT_EQ(gbk::split("a|b", ""), (V{"a|b"}));
    // The | that is the second byte of \x81\x7C does not split.
    EXPECT_EQ(gbk::split(kTrailBar + "a|b", "|"), (V{kTrailBar + "a", "b"}));
}

TEST(GbkCase, FoldsOnlyAsciiCharacters) {
    // The second byte 0x41 in \x81\x41 is not lowered, and 0x61 in \x81\x61 is not raised.
    EXPECT_EQ(gbk::lower("AbC" + kTrailA), "abc" + kTrailA);
    EXPECT_EQ(gbk::upper("aBc\x81\x61"), "ABC\x81\x61");
}

TEST(GbkFullWidth, MapsPrintableAsciiAndCopiesEverythingElse) {
    // A (0x41) and 1 (0x31) become A3 C1 and A3 B1, while space and ~ get their own pairs. }
    // (0x7D) is the last byte mapped by adding 0x80, giving A3 FD.
    EXPECT_EQ(gbk::toFullWidth("A1 ~"), "\xA3\xC1\xA3\xB1\xA1\xA1\xA1\xAB");
    // Control bytes are copied.
    EXPECT_EQ(gbk::toFullWidth("\t\r\n"), "\t\r\n");
    EXPECT_EQ(gbk::toFullWidth(kTrailA + "}"), kTrailA + "\xA3\xFD");
}

TEST(GbkNumber, ReadsTheLeadingNumberLeniently) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {{"12abc", 12}, {"-3.5x", -3.5}, {"abc", 0},  {"", 0},
                 {" 7", 7},     {"+4", 4},       {".5", 0.5}, {"15527148", 15527148}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(gbk::number(c.text), c.value);
    }
    // integer drops the fraction toward zero, and a run of digits far beyond long long gives
    // 9200000000000000000.
    EXPECT_EQ(gbk::integer("-3.9"), -3);
    EXPECT_EQ(gbk::integer("12.9"), 12);
    EXPECT_EQ(gbk::integer("99999999999999999999999"), 9200000000000000000LL);
}

TEST(GbkNumber, NumbersBeyondTheDoubleRangeReadAsTheLargestOfTheirSign) {
    // Past the double range, number gives the largest double of that sign and integer gives the
    // same clamp as above. Leading zeros, or a fraction too small to represent, stay in range.
    const std::string huge = "9" + std::string(400, '0');
    struct Case {
        const char* name;
        std::string text;
        double value;
        long long whole;
    } cases[] = {
        {"400 digits", huge, std::numeric_limits<double>::max(), 9200000000000000000LL},
        {"negative", " -" + huge + "abc", -std::numeric_limits<double>::max(),
         -9200000000000000000LL},
        {"with a fraction", huge + ".5", std::numeric_limits<double>::max(), 9200000000000000000LL},
        {"leading zeros keep it in range", std::string(400, '0') + "12", 12, 12},
        {"too small a fraction is zero", "0." + std::string(400, '0') + "1", 0, 0},
        {"largest double still in range", "1" + std::string(308, '0'), 1e308,
         9200000000000000000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(gbk::number(c.text), c.value);
        EXPECT_EQ(gbk::integer(c.text), c.whole);
    }
}

TEST(GbkText, PagesEndAtTheirFirstNulByte) {
    // The explicit length keeps the NUL inside the view, and everything from the NUL on is
    // dropped.
    EXPECT_EQ(gbk::untilNul(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(gbk::untilNul("abc"), "abc");
}

TEST(GbkConvert, RoundTripsAndReplacesWhatCannotBeConverted) {
    // The literal and GbkToUtf8 go in opposite directions over the same four bytes.
    EXPECT_EQ("读取"_gbk, "\xB6\xC1\xC8\xA1");
    EXPECT_EQ(GbkToUtf8("\xB6\xC1\xC8\xA1"), "读取");
    // An emoji has no GBK form but a four-byte GB18030 one, and comes back.
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a\x94\x39\xFC\x36z");
    EXPECT_EQ(GbkToUtf8Exact("a\x94\x39\xFC\x36z"), "a\xF0\x9F\x98\x80z");
    // Going to GBK, a byte that is not UTF-8 becomes ?. Coming back, a byte that is not GBK
    // becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z");
    EXPECT_EQ(GbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(GbkText, CharacterStartsAreCountedBackToTheNearestLowByte) {
    // The characters are D6D0, D641, D6D0, CR, LF and D6D0, so starts lie at 0, 2, 4, 6, 7, 8 and
    // 10, the end.
    const std::string text = "\xD6\xD0\xD6\x41\xD6\xD0\r\n\xD6\xD0";
    struct Case {
        size_t offset;
        bool start;
    } cases[] = {
        {0, true},  {1, false}, {2, true}, {3, false}, // 0x41 here is a second byte, not "A"
        {4, true},                                     // ...and it ends its character
        {5, false}, {6, true},  {8, true}, {9, false}, {10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        EXPECT_EQ(gbk::isCharacterStart(text, c.offset), c.start);
    }
    // A million identical lead bytes pair off from the start, so an even offset starts a character
    // and an odd one does not, however far back the answer has to be traced.
    const std::string chinese(1000000, '\xD6');
    EXPECT_TRUE(gbk::isCharacterStart(chinese, 999998));
    EXPECT_FALSE(gbk::isCharacterStart(chinese, 999999));
}

// Four-byte GB18030 characters: 😀 and 𠀀. Each walks as two pairs of a lead and a digit.
const std::string kEmoji = "\x94\x39\xFC\x36";
const std::string kExtB = "\x95\x32\x82\x36";

// A lead byte takes the next byte only when it can be its second byte; a damaged one no
// longer swallows the marker after it.
TEST(GbkWalk, ALeadByteWithoutAPossibleSecondByteIsACharacterOfItsOwn) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text, marker;
        gbk::Pos found;
        std::string replaced;
        V pieces;
    } cases[] = {
        {"before <", "\xB0<b>x<b>", "<b>", 2, "\xB0-x-", V{"\xB0", "x"}},
        {"before DEL", "\xB0\x7F|\x7F", "\x7F", 2, "\xB0-|-", V{"\xB0", "|"}},
        {"before a digit that starts nothing",
         "\xB0"
         "5|",
         "5", 2, "\xB0-|", V{"\xB0", "|"}},
        {"before a digit and a lead without its digit",
         "\xB0"
         "5\xB0x",
         "5", 2, "\xB0-\xB0x", V{"\xB0", "\xB0x"}},
        {"at the end", "a\xB0", "\xB0", 2, "a-", V{"a"}},
        {"0x80 is never a lead", "\x80<", "<", 2, "\x80-", V{"\x80"}},
        {"0xFF is never a lead",
         "\xFF"
         "A",
         "A", 2, "\xFF-", V{"\xFF"}},
        // What can be a second byte still is one.
        {"a letter second byte",
         "\xB0"
         "AA",
         "A", 3,
         "\xB0"
         "A-",
         V{"\xB0"
           "A"}},
        {"digits inside a four-byte character", kEmoji + "96", "6", 6, kEmoji + "9-",
         V{kEmoji + "9"}},
        {"a four-byte character that ends the text", "x" + kEmoji, "6", -1, "x" + kEmoji,
         V{"x" + kEmoji}},
        {"its halves are characters", kEmoji + kEmoji, "\xFC\x36", 3, "\x94\x39-\x94\x39-",
         V{"\x94\x39", "\x94\x39"}},
    };
    // Each case checks find, a case-ignoring find with the marker lowered, replaceAll with - and
    // split, so all four must walk a damaged lead the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbk::find(c.text, c.marker), c.found);
        EXPECT_EQ(gbk::find(c.text, gbk::lower(c.marker), 1, true), c.found);
        EXPECT_EQ(gbk::replaceAll(c.text, c.marker, "-"), c.replaced);
        EXPECT_EQ(gbk::split(c.text, c.marker), c.pieces);
    }
}

TEST(GbkWalk, FourByteCharactersKeepEveryPrimitiveRight) {
    // Bytes: 😀 0-3, "6" 4, "|" 5, 𠀀 6-9, "2" 10, "a" 11, 😀 12-15.
    const std::string text = kEmoji + "6|" + kExtB + "2a" + kEmoji;
    // The 6 at byte 4 is found at 5, even though the emoji's fourth byte is also 6. The 2 that is
    // 𠀀's second byte is skipped in favour of the one at byte 10.
    EXPECT_EQ(gbk::find(text, "6"), 5);
    EXPECT_EQ(gbk::findLast(text, "6"), 5);
    EXPECT_EQ(gbk::find(text, "2"), 11);
    EXPECT_EQ(gbk::find(text, "A", 1, true), 12);
    EXPECT_EQ(gbk::find(text, kEmoji, 2), 13);
    EXPECT_EQ(gbk::findLast(text, kEmoji), 13);
    EXPECT_EQ(gbk::split(text, "|"),
              (std::vector<std::string>{kEmoji + "6", kExtB + "2a" + kEmoji}));
    EXPECT_EQ(gbk::replaceAll(text, "6", "-"), kEmoji + "-|" + kExtB + "2a" + kEmoji);
    EXPECT_EQ(gbk::replaceAll(text, kExtB, "<>"), kEmoji + "6|<>2a" + kEmoji);
    // Only the single-byte a is raised.
    EXPECT_EQ(gbk::upper(text), kEmoji + "6|" + kExtB + "2A" + kEmoji);
    EXPECT_EQ(gbk::mid(text, 7, 4), kExtB);
    EXPECT_EQ(gbk::right(text, 4), kEmoji);
    // 6, |, 2 and a become full width, and both four-byte characters are copied as they are.
    EXPECT_EQ(gbk::toFullWidth(text),
              kEmoji + "\xA3\xB6\xA3\xFC" + kExtB + "\xA3\xB2\xA3\xE1" + kEmoji);
    std::string starts;
    // Covers offsets 0 through 16, the end included; 1 marks a start, so each four-byte character
    // shows as 1010.
    for (size_t i = 0; i <= text.size(); ++i) {
        starts += gbk::isCharacterStart(text, i) ? '1' : '0';
    }
    EXPECT_EQ(starts, "10101110101110101");
}

TEST(GbkFullWidth, TheByteAfterADamagedLeadIsCopiedSoNoCharacterShifts) {
    // \xB0 cannot pair with <, yet < is copied unchanged after it, and a is then mapped to A3 E1.
    EXPECT_EQ(gbk::toFullWidth("\xB0<a"), "\xB0<\xA3\xE1");
    // 0x80 and 0xFF are never leads, so the byte after each is mapped as usual.
    EXPECT_EQ(gbk::toFullWidth("\x80<"), "\x80\xA3\xBC");
    EXPECT_EQ(gbk::toFullWidth("\xFF "), "\xFF\xA1\xA1");
    EXPECT_EQ(gbk::lower("\x80"
                         "A\xFF"
                         "B"),
              "\x80"
              "a\xFF"
              "b");
}

TEST(ReplaceEach, ReplacesEveryListedTextIgnoringCase) {
    // Matching ignores case, so .HTML goes as well as .html; empty list items change nothing.
    EXPECT_EQ(ReplaceEach("a.HTML/b.html", "/|.html", ""), "ab");
    EXPECT_EQ(ReplaceEach("abc", "||b", "x"), "axc");
}

} // namespace

TEST(CharsetConversion, AnyKnownCharsetComesInAsGb18030AndGoesBack) {
    // "雪夜𠀀😀": 𠀀 and 😀 have no GBK form and four-byte GB18030 ones.
    const std::string utf8 = "\xE9\x9B\xAA\xE5\xA4\x9C\xF0\xA0\x80\x80\xF0\x9F\x98\x80";
    // Gives an optional, which is empty for an unknown charset and, going out, for text with no
    // form in the target.
    const auto gb = CharsetToGb18030(utf8, "UTF-8");
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->substr(0, 4), "雪夜"_gbk);
    // Two two-byte characters and two four-byte ones make 4 + 8 = 12 bytes.
    EXPECT_EQ(gb->size(), 12u);
    EXPECT_EQ(Gb18030ToCharset(*gb, "UTF-8"), utf8);
    EXPECT_EQ(Gb18030ToCharset("雪"_gbk, "Big5").value_or("").size(), 2u);
    EXPECT_FALSE(Gb18030ToCharset(*gb, "Big5")) << "😀 has no Big5 form";

    // A broken byte becomes U+FFFD and the text after it survives.
    EXPECT_EQ(CharsetToGb18030("a\xFF"
                               "b",
                               "UTF-8"),
              std::string("a\x84\x31\xA4\x37"
                          "b"));
    EXPECT_FALSE(CharsetToGb18030("x", "NO-SUCH-CHARSET"));
    EXPECT_TRUE(CharsetKnown("utf-8"));
    EXPECT_TRUE(CharsetKnown("BIG5"));
    EXPECT_FALSE(CharsetKnown("NO-SUCH-CHARSET"));
    EXPECT_FALSE(CharsetKnown(""));
}

TEST(CharsetConversion, ValidUtf8IsToldFromOtherBytes) {
    // Bytes that happen to form valid UTF-8, like 雪 in GBK, count as valid. Overlong forms,
    // surrogates, code points past U+10FFFF and cut sequences do not.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xE9\x9B\xAA", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xD1\xA9", true}, // "雪" in GBK happens to be a valid two-byte form
        {"\xD1\xA9\xD2\xB9", true},
        {"\xB5\xDA\xD2\xBB", false}, // "第一" in GBK
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE9\x9B", false},         // cut short
        {"\x80", false},
    };
    for (const auto& [bytes, valid] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(IsValidUtf8(bytes), valid);
    }
}
