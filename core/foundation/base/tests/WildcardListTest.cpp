/*
 * Checks both halves of korr::WildcardList: how a text is cut into patterns, and which names those
 * patterns accept.
 */
#include "core/foundation/base/WildcardList.h"

#include <gtest/gtest.h>

using korr::String;
using korr::WildcardList;

TEST(WildcardList, SplitsAtSemicolons)
{
    struct Case
    {
        const wchar_t* text;
        // Empty pieces vanish but blanks stay: ";;a;;b;" gives two patterns, while " *.x " keeps
        // its spaces and so cannot match "a.x" below.
        std::vector<String> patterns;
    } cases[] = {
        {L"*.cal;*.bin", {L"*.cal", L"*.bin"}},
        {L";;a;;b;", {L"a", L"b"}},
        {L" *.x ; y", {L" *.x ", L" y"}},
        {L";", {}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardList(c.text).patterns(), c.patterns) << String(c.text);
    EXPECT_FALSE(WildcardList(L";").matches(L""));
}

TEST(WildcardList, Matches)
{
    struct Case
    {
        const wchar_t* pattern;
        const wchar_t* name;
        // The pattern must cover the whole name. The last case has no 'b' to find, so a matcher
        // that retried every split of the stars would take exponentially long.
        bool match;
    } cases[] = {
        {L"*", L"", true},
        {L"*", L"anything", true},
        {L"?", L"", false},
        {L"?", L"a", true},
        {L"*.cal", L".cal", true},
        {L"*.cal", L"ENGINE.CAL", true},
        {L"a?c", L"ac", false},
        {L"a?c", L"abc", true},
        {L"*a", L"banana", true},
        {L"*a", L"bananas", false},
        {L"b*n*s", L"bananas", true},
        {L"*.*", L"noext", false},
        {L" *.x", L"a.x", false},
        {L"\u00e9*", L"\u00c9t\u00e9", false}, // only ASCII letters ignore case
        {L"*a*a*a*a*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardList(c.pattern).matches(c.name), c.match)
            << String(c.pattern) << " / " << String(c.name);
    // One fitting pattern is enough: "x.bin" fails the first and passes the second.
    WildcardList list(L"*.cal;*.bin");
    EXPECT_TRUE(list.matches(L"x.bin"));
    EXPECT_FALSE(list.matches(L"x.txt"));
}
