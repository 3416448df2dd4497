/*
 * Checks text helpers by their edge cases: replaceAll() and collapseSpaces() change a String in
 * place, while trimmed() takes a view and is run on UTF-16 and on wide text.
 */
#include "core/foundation/base/StringAlgorithms.h"

#include <gtest/gtest.h>

using korr::String;

TEST(StringAlgorithms, ReplaceAll)
{
    // The count is that of the replacements made, but -1 and not 0 when nothing is found or the
    // search text is empty. The search goes on behind each match, so "aaaa" holds "aa" twice.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        int count;
        const wchar_t* result;
    } cases[] = {
        {L"a&b&c", L"&", L"&amp;", 2, L"a&amp;b&amp;c"}, // the inserted text is not searched
        {L"aaaa", L"aa", L"a", 2, L"aa"},                // no overlap
        {L"abc", L"x", L"y", -1, L"abc"},
        {L"abc", L"", L"y", -1, L"abc"},
        {L"\U0001F600x\U0001F600", L"\U0001F600", L"", 2, L"x"},
    };
    for (const auto& c : cases) {
        String text(c.text);
        EXPECT_EQ(korr::replaceAll(text, c.from, c.to), c.count) << String(c.text);
        EXPECT_EQ(text, c.result) << String(c.text);
    }
}

TEST(StringAlgorithms, CollapseSpaces)
{
    // Only runs of the space character shrink, each to one blank, at the start of the text too;
    // tabs and line breaks stay.
    String text(L"  a   b \t  c\n\n ");
    korr::collapseSpaces(text);
    EXPECT_EQ(text, L" a b \t c\n\n ");
}

TEST(StringAlgorithms, TrimmedDropsBlanksAndZeroWidthSpacesAndStopsAtNul)
{
    using namespace std::literals;
    struct Case
    {
        std::u16string_view text;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"  abc\0de "sv, u"abc"}, {u"\u200B \t\u200B"sv, u""},      {u""sv, u""},
        {u"a b"sv, u"a b"},        {u"\u200Bname\u200B"sv, u"name"}, {u"\0abc"sv, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(korr::trimmed(c.text), c.expected);
        // Copying unit by unit gives the same text in wide form because every character in the
        // table fits one UTF-16 unit.
        const std::wstring wide(c.text.begin(), c.text.end());
        const std::wstring expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(korr::trimmed(std::wstring_view(wide)), expected);
    }
}
