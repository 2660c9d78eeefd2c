#include "rules/regex.h"
#include "text/gbk_convert.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

using namespace lanxi;
using namespace lanxi::literals;

namespace {

std::vector<std::string> firstGroups(const std::vector<RegexMatch>& matches) {
    std::vector<std::string> out;
    for (const RegexMatch& m : matches) {
        out.push_back(group(m, 1));
    }
    return out;
}

std::vector<std::string> wholeMatches(const std::vector<RegexMatch>& matches) {
    std::vector<std::string> out;
    for (const RegexMatch& m : matches) {
        out.push_back(group(m, 0));
    }
    return out;
}

// Whether the pattern compiles, or nullopt when compiling does not finish in time. The compile
// runs on a thread of its own so that a hang fails the test instead of stopping the run; a hung
// thread cannot be stopped, so it is left behind.
std::optional<bool> compilesWithin(const std::string& pattern, std::chrono::seconds bound) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> compiled = done->get_future();
    std::thread([pattern, done] { done->set_value(Regex().compile(pattern)); }).detach();
    if (compiled.wait_for(bound) != std::future_status::ready) {
        return std::nullopt;
    }
    return compiled.get();
}

TEST(Regex, FindsAllMatchesLeftToRightWithGroups) {
    auto matches =
        findAll("<li><a href=\"(.*?)\">(.*?)</a></li>",
                "<li><a href=\"1.html\">One</a></li>\n<li><a href=\"2.html\">Two</a></li>");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(group(matches[0], 1), "1.html");
    EXPECT_EQ(group(matches[0], 2), "One");
    EXPECT_EQ(group(matches[1], 2), "Two");
    EXPECT_EQ(group(matches[1], 0), "<li><a href=\"2.html\">Two</a></li>");
}

TEST(Regex, DotMatchesLineBreaksAndCaseMatters) {
    EXPECT_EQ(firstGroups(findAll("<b>(.*?)</b>", "<b>a\r\nb</b>")),
              std::vector<std::string>{"a\r\nb"});
    EXPECT_TRUE(findAll("<B>(.*?)</B>", "<b>x</b>").empty());
}

TEST(Regex, MatchesGbkPagesWithTheDefaultTitleRule) {
    std::string page = "<html><title>某书-第一章最新章节-看书站</title>"_gbk;
    auto matches = findAll("<title>(.*?)-(.*?)最新章节-看书站</title>"_gbk, page);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(group(matches[0], 1), "某书"_gbk);
    EXPECT_EQ(group(matches[0], 2), "第一章"_gbk);
}

TEST(Regex, MissingAndAbsentGroupsAreEmpty) {
    auto matches = findAll("a(x)?(b)", "ab");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(group(matches[0], 1), "");
    EXPECT_EQ(group(matches[0], 2), "b");
    EXPECT_EQ(group(matches[0], 7), "");
    EXPECT_EQ(group(matches[0], -1), "");
}

TEST(Regex, BadPatternsAndHostilePagesGiveNoMatches) {
    Regex broken;
    EXPECT_FALSE(broken.compile("(unclosed"));
    EXPECT_TRUE(broken.findAll("(unclosed").empty());
    EXPECT_TRUE(findAll("[z-a]", "abc").empty());

    // Catastrophic backtracking: the engine's complexity limit ends it without an exception.
    std::string hostile(5000, 'x');
    EXPECT_TRUE(findAll("(x+x+)+y", hostile).empty());
}

TEST(Regex, CommentsAreDroppedOutsideClassesAndEscapes) {
    struct Case {
        const char* name;
        std::string pattern, text;
        bool valid;
        std::vector<std::string> matches;
    } cases[] = {
        // A possessive repeat followed by a comment used to hang the pattern compiler.
        {"possessive plus, comment", "a++(?#)b", "aab", true, {"aab"}},
        {"possessive range, two comments", "a{2}+(?#one)(?#two)b", "aaab", true, {"aab"}},
        {"possessive star, comment, open class", "a*+(?#)[", "a", false, {}},
        {"possessive question, comment, open class", "#?+(?#)[", "#", false, {}},
        {"unterminated comment runs to the end", "a++(?#b", "aa", true, {"aa"}},
        {"comment between atom and repeat", "a(?#)+", "aa", true, {"aa"}},
        // Literal text that only looks like a comment stays.
        {"inside a class", "[(?#)]+", "x(?#)", true, {"(?#)"}},
        {"class opening with ]", "[](?#)]+", "](?#)", true, {"](?#)"}},
        {"class holding a named class", "[[:alpha:](?#)]+", "a(?#)", true, {"a(?#)"}},
        {"escaped open paren", "\\(?#x", "(#x", true, {"(#x"}},
        {"escaped backslash, then comment", "\\\\(?#)b", "\\b", true, {"\\b"}},
        {"quoted text", "\\Q(?#)\\E", "(?#)", true, {"(?#)"}},
        // Boost reads bytes: the second byte of "礭" is "]" and closes the class, so what
        // follows is a possessive repeat and a comment, which goes.
        {"class ending in a second byte",
         "[礭++(?#)b]"_gbk,
         "\xB5\xB5"
         "b]",
         true,
         {"\xB5\xB5"
          "b]"}},
        // The pieces on either side of a comment stay apart.
        {"escape cut by a comment",
         "\\x4(?#)1",
         "A\x04"
         "1",
         true,
         {"\x04"
          "1"}},
        // A repeat after a comment that follows nothing repeatable stays an error.
        {"repeat after a repeat", "a+(?#)+b", "aab", false, {}},
        {"repeat after an open paren", "((?#)?:x)", ":x", false, {}},
        // Boost takes "[" as the end of the range ")-[", so the class closes at "]" and a
        // possessive repeat meets a comment: refused rather than hang.
        {"class closed where Boost closes it", "[#(?x)-[:alpha:]++(?#x)^", "#", false, {}},
        {"possessive repeat, blanks, comment in extended mode",
         "(?x)a++ (?#)b",
         "aab",
         true,
         {"aab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> compiled = compilesWithin(c.pattern, std::chrono::seconds(5));
        ASSERT_TRUE(compiled.has_value()) << "compiling did not finish";
        EXPECT_EQ(*compiled, c.valid);
        if (*compiled) {
            EXPECT_EQ(wholeMatches(findAll(c.pattern, c.text)), c.matches);
        }
    }
}

// Patterns with comments that plain Boost compiles without hanging mean what they meant
// before comments were taken out.
TEST(Regex, CommentsMeanWhatTheyMeantToBoost) {
    struct Case {
        std::string pattern, text;
    } cases[] = {
        {"a(?#x)b", "ab a b"},
        {"a(?#)+", "aaa"},
        {"a(?#)(?#)*b", "aab b"},
        {"\\x4(?#)1", "\x04"
                      "1A"},
        {"\\0(?#)12", "\0"
                      "12"},
        {"a{(?#)2}", "a{2} aa"},
        {"a{2(?#),3}", "aaa a{2,3}"},
        {"x(?#", "x"},
        {"(?#)a", "a"},
        {"[(?#)]", "(?#)"},
        {"\\(?#)", "\\"},
        {"(a)(?#)\\1", "aa"},
        {"\\Q(?#)\\E", "(?#)"},
        {"a|(?#)b", "ab"},
        {"a(?#)|b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::optional<std::vector<std::string>> expected;
        try {
            const boost::regex re(c.pattern, boost::regex::perl | boost::regex::mod_s);
            expected.emplace();
            for (boost::sregex_iterator it(c.text.begin(), c.text.end(), re), end; it != end;
                 ++it) {
                expected->push_back(it->str());
            }
        } catch (const std::runtime_error&) {
        }
        const Regex ours(c.pattern);
        ASSERT_EQ(ours.valid(), expected.has_value());
        if (expected) {
            EXPECT_EQ(wholeMatches(ours.findAll(c.text)), *expected);
        }
    }
}

TEST(Regex, MatchesFoundBeforeTheComplexityLimitAreKept) {
    // The first piece matches at once; the search after it backtracks without end and
    // runs into the engine's limit.
    const std::string text = "xxy" + std::string(5000, 'x');
    Regex re("(x+x+)+y");
    ASSERT_TRUE(re.valid());
    EXPECT_EQ(wholeMatches(re.findAll(text)), std::vector<std::string>{"xxy"});
    std::optional<RegexMatch> first = re.findFirst(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(group(*first, 0), "xxy");
}

TEST(Regex, MatchesBeginOnlyAtCharacterStarts) {
    // The second byte of the first character and the first byte of the next spell "第".
    const std::string text = std::string("\xC4\xB5\xDA\xC1") + "<第一章>"_gbk;
    EXPECT_EQ(firstGroups(findAll("第(.*?)章"_gbk, text)), std::vector<std::string>{"一"_gbk});
    EXPECT_TRUE(findAll("A", "\xD6\x41").empty()); // 0x41 is a second byte here
}

TEST(Regex, FourByteCharactersAndDamagedLeadBytesAreWalkedAsTheTextPrimitivesWalkThem) {
    const std::string emoji = "\x94\x39\xFC\x36"; // 😀: lead, digit, lead, digit
    const std::string extB = "\x95\x32\x82\x36";  // 𠀀
    // Digits inside a four-byte character are second bytes, never a match.
    EXPECT_EQ(wholeMatches(findAll("\\d+", emoji + "12" + extB + "3")),
              (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(firstGroups(findAll("第(.*?)章"_gbk, "第"_gbk + emoji + extB + "章"_gbk)),
              std::vector<std::string>{emoji + extB});
    EXPECT_EQ(findAll("x*", emoji).size(), 3u); // before each half and at the end
    // A damaged lead byte does not take the "<" after it.
    EXPECT_EQ(firstGroups(findAll("<b>(.*?)</b>", "\xB0<b>x</b>")), std::vector<std::string>{"x"});
}

TEST(Regex, PatternsThatMatchNothingStillEnd) {
    EXPECT_EQ(findAll("x*", "abc").size(), 4u);
    EXPECT_EQ(findAll("x*", "中a"_gbk).size(), 3u); // steps over whole characters
    // After an empty match a non-empty one is tried at the same place, as in Perl.
    std::vector<std::string> whole;
    for (const RegexMatch& m : findAll("a*?", "aa")) {
        whole.push_back(group(m, 0));
    }
    EXPECT_EQ(whole, (std::vector<std::string>{"", "a", "", "a", ""}));
    // A text cut after the first byte of a character ends there.
    EXPECT_EQ(findAll("x*", "a\xD6").size(), 3u); // before a, before the lone byte, at the end
    EXPECT_TRUE(findFirst("$", "a\xD6"));
    // An empty pattern is a missing rule key: no matches, not one per byte.
    EXPECT_TRUE(findAll("", "ab").empty());
    EXPECT_FALSE(findFirst("", "ab"));
}

TEST(Regex, FindFirstStopsAtTheFirstMatch) {
    auto first = findFirst("<b>(.*?)</b>", "<b>1</b><b>2</b>");
    ASSERT_TRUE(first);
    EXPECT_EQ(group(*first, 1), "1");
    EXPECT_FALSE(findFirst("<i>", "<b>1</b>"));
}

} // namespace
