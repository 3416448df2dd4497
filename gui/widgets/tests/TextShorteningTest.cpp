// Shortening texts and paths to a width, measured by a fixed-pitch measure:
// every character, the ellipsis included, is 10 pixels wide.
#include "gui/widgets/TextShortening.h"

#include <gtest/gtest.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

int pitch10(const String& text)
{
    return 10 * static_cast<int>(text.length());
}

// A measure whose every call costs 4 pixels more: measuring parts one by one
// gives more than measuring them together, as with a font's side bearings.
int padded(const String& text)
{
    return 10 * static_cast<int>(text.length()) + 4;
}

String ell(const char* text)
{
    String s(wxString::FromUTF8(text));
    s.Replace("~", ellipsisText());
    return s;
}

} // namespace

TEST(TextShortening, EllipsizeEndCutsBehindTheEllipsis)
{
    struct Case
    {
        const char* text;
        int width;
        const char* expected; // "~" is the ellipsis
    };
    const Case cases[] = {
        {"abcdef", 60, "abcdef"}, // fits: unchanged
        {"abcdef", 59, "abcd~"},
        {"abcdef", 40, "abc~"},
        {"abcdef", 5, "a~"}, // too narrow for one character: one stays
        {"abcdef", -1, ""},
        {"a", 3, "a"}, // one character is never cut
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        String text(c.text);
        ellipsizeEnd(text, c.width, pitch10);
        EXPECT_EQ(text, ell(c.expected)) << c.text << " at " << c.width;
        String copy =
            ellipsizedEnd(String(c.text), wxSize(pitch10(String(c.text)), 10), c.width, pitch10);
        EXPECT_EQ(copy, ell(c.expected)) << c.text << " at " << c.width << " (copy)";
    }
    EXPECT_EQ(appendEllipsis("ab"), ell("ab~"));
}

TEST(TextShortening, EllipsizedEndTrustsTheGivenSize)
{
    // The measured size says it fits: nothing is measured or cut.
    EXPECT_EQ(ellipsizedEnd("abcdef", wxSize(20, 10), 30, pitch10), String("abcdef"));
}

TEST(TextShortening, ShortenPathKeepsFirstComponentAndFileName)
{
    struct Case
    {
        const char* path;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        // Fits exactly, though not with an ellipsis besides: unchanged.
        {"C:\\dir\\sub\\deep\\file.txt", 240, "C:\\dir\\sub\\deep\\file.txt"},
        {"C:\\dir\\sub\\deep\\file.txt", 160, "C:\\~eep\\file.txt"},
        // From the root the first folder stays with it.
        {"/usr/share/doc/readme", 150, "/usr/~oc/readme"},
        // No separator: cut from the start behind a leading ellipsis.
        {"abcdefgh", 50, "~efgh"},
        // The file name alone is too wide: it stays in the middle and loses
        // its start.
        {"C:\\dir\\averyverylongname.txt", 100, "C:\\~me.txt"},
        {"C:\\dir\\file.txt", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortenPath(c.path, c.width, pitch10), ell(c.expected))
            << c.path << " at " << c.width;
}

TEST(TextShortening, PrefixAndSuffixWiderThanTheWidthKeepOnlyThemAndTheEllipsis)
{
    // Measured together "C:\…\f.txt" is 104 pixels, so the first component
    // and the file name are taken; measured one by one they exceed 105.
    EXPECT_EQ(shortenPath("C:\\directory\\f.txt", 105, padded), ell("C:\\~\\f.txt"));
}

TEST(TextShortening, FindFirstAndLastOfSeparators)
{
    const String path("a/b\\c");
    EXPECT_EQ(findFirstOf(path, pathSeparators()), 1);
    EXPECT_EQ(findFirstOf(path, pathSeparators(), 2), 3);
    EXPECT_EQ(findFirstOf(path, "x"), -1);
    EXPECT_EQ(findLastOf(path, pathSeparators()), 3);
    EXPECT_EQ(findLastOf(path, pathSeparators(), 2), 1);
    EXPECT_EQ(findLastOf(path, pathSeparators(), 0), -1);
    EXPECT_EQ(findLastOf(String(), pathSeparators()), -1);
    EXPECT_EQ(findLastOf(path, String()), -1);
    // A set beyond ASCII is searched without the table.
    const String greek(wxString::FromUTF8("αβγβ"));
    EXPECT_EQ(findLastOf(greek, wxString::FromUTF8("β")), 3);
    EXPECT_EQ(findFirstOf(greek, wxString::FromUTF8("γ")), 2);
}
