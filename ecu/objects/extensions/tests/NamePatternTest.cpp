/*
 * Checks the name patterns of the option filters and function templates in two forms: compiled
 * into a set that matches names directly, and translated into the text of a regular expression.
 * The set exists for narrow and wide characters and both must agree, so patterns are tried on
 * each. The two forms differ in places, for instance in what follows a dollar sign, so an
 * expectation for one cannot be carried over to the other.
 */
#include "ecu/objects/extensions/NamePattern.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vellora::NamePatternSet;
using vellora::NarrowNamePatternSet;

// One pattern alone: which names match it, in both forms of the set.
TEST(NamePatternSetTest, SinglePatterns)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Case is ignored. $N needs at least one digit and $+ at least one character. $* may be empty
    // at the start or in the middle, so 'a$*b$*c' matches abc, but at the end it needs a
    // character, so 'Fuel$*' refuses Fuel.
    const Case cases[] = {
        {"Inj $N Trim", "INJ 12 trim", true},
        {"Inj $N Trim", "Inj Trim", false},
        {"Inj $N Trim", "Inj x Trim", false},
        {"Fuel$*", "Fuel1", true},
        {"Fuel$*", "FuelTrim", true},
        {"Fuel$*", "Fuel", false},
        {"$*Trim", "Trim", true},
        {"$*Trim", "InjTrim", true},
        {"$*Trim", "InjTrimX", false},
        {"A$?C", "ABC", true},
        {"A$?C", "AC", false},
        {"A$?C", "ABBC", false},
        {"A$+", "A", false},
        {"A$+", "Abc", true},
        {"Price $$", "price $", true},
        {"Price $$", "Price x", false},
        {"a$*b$*c", "aXbYbZc", true},
        {"a$*b$*c", "abc", true},
        {"a$*b$*c", "aXbY", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        NarrowNamePatternSet narrow;
        const auto terminal = narrow.add(c.pattern);
        const auto found = narrow.match(c.name);
        EXPECT_EQ(found.has_value(), c.matches);
        if (found) {
            // With a single pattern in the set, a match can only lead to the terminal that add()
            // returned.
            EXPECT_EQ(*found, terminal);
        }
        NamePatternSet wide;
        wide.add(korr::String(c.pattern).ToStdWstring());
        EXPECT_EQ(wide.match(korr::String(c.name).ToStdWstring()).has_value(), c.matches);
    }
}

TEST(NamePatternSetTest, FirstMatchingPatternWinsAndEqualPatternsShareATerminal)
{
    NarrowNamePatternSet set;
    const auto digits = set.add("Ign$N");
    const auto any = set.add("Ign$*");
    EXPECT_NE(digits, any);
    // The run of any characters is offered before the run of digits.
    EXPECT_EQ(set.match("Ign5"), any);
    EXPECT_EQ(set.match("IGNx"), any);
    // Differs from the first pattern only in case, so it must give the same terminal and not a new
    // one.
    EXPECT_EQ(set.add("IGN$N"), digits);
    EXPECT_EQ(set.match("Other"), std::nullopt);
}

TEST(NamePatternSetTest, RefusedDollarSequences)
{
    for (const char* pattern : {"Trim$", "Trim${", "A$nB", "$x", "${[0-9]}"}) {
        SCOPED_TRACE(pattern);
        NarrowNamePatternSet set;
        try {
            set.add(pattern);
            ADD_FAILURE() << "accepted";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unexpected character after '$' (", 0), 0u)
                << e.what();
        }
        NamePatternSet wide;
        EXPECT_THROW(wide.add(korr::String(pattern).ToStdWstring()), korr::Exception);
    }
    NarrowNamePatternSet set;
    try {
        set.add("A${");
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Unexpected character after '$' ({)");
    }
}

// Characters with small codes stand for themselves, never for a wildcard.
TEST(NamePatternSetTest, ControlCharactersAreLiterals)
{
    NarrowNamePatternSet set;
    // If the code 1 were taken for a digit wildcard, 'a5' would match below.
    set.add(std::string("a\x01", 2));
    EXPECT_FALSE(set.match("a5").has_value());
    EXPECT_TRUE(set.match(std::string("a\x01", 2)).has_value());
}

// Many wildcards against a long name that almost matches: the search must
// not try every split (it would not end within the test's lifetime).
TEST(NamePatternSetTest, ManyWildcardsStayFast)
{
    NarrowNamePatternSet set;
    std::string pattern;
    for (int i = 0; i < 30; ++i)
        pattern += "$*a";
    pattern += "b";
    set.add(pattern);
    // The name lacks only the final b, so the failure shows at its very end, after the wildcards
    // could have been split in a huge number of ways. Adding the b makes it match.
    const std::string name(5000, 'a');
    EXPECT_FALSE(set.match(name).has_value());
    EXPECT_TRUE(set.match(name + "b").has_value());
}

TEST(WildcardToRegexTest, Texts)
{
    struct Case
    {
        const char* pattern;
        const char* regex;
    };
    // Here $* and $+ become groups, and $* may be empty even at the end. $? and $x are no
    // wildcards and are escaped as text, and a final $ is dropped. The inside of ${...} is copied
    // unescaped up to its matching brace: the inner {2} is counted and an escaped brace is
    // skipped.
    const Case cases[] = {
        {"Inj $N Trim", "Inj (\\d+) Trim"},
        {"a.b", "a\\.b"},
        {"Price $$", "Price \\$"},
        {"${[0-9]{2}}X", "[0-9]{2}X"},
        {"F$*x$+", "F(.*)x(.+)"},
        {"A$?C", "A\\$\\?C"},
        {"A$xB", "A\\$xB"},
        {"(a|b)^", "\\(a\\|b\\)\\^"},
        {"end$", "end"},
        {"${a\\}b}c", "a\\}bc"},
        {"${open", "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(vellora::wildcardToRegex(c.pattern), c.regex);
    }
}

} // namespace
