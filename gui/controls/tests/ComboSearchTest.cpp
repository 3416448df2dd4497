// The combo box's searches as pure functions: the edit distance and its
// table, the closest item, the initial search, the type-ahead buffer, the
// wheel remainder and the clamped step; and the face rules of the dark
// theme.
#include "gui/controls/ComboSearch.h"
#include "gui/controls/ComboFace.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

ItemTexts itemsOf(const std::vector<String>& texts)
{
    return ItemTexts{int(texts.size()), [texts](int n) { return texts[std::size_t(n)]; }};
}

} // namespace

TEST(Levenshtein, TableOfKittenAndSitting)
{
    // The textbook table: rows for "kitten", columns for "sitting".
    const std::vector<int> table = levenshteinTable(u"kitten", u"sitting");
    const std::vector<int> expected = {
        0, 1, 2, 3, 4, 5, 6, 7, //
        1, 1, 2, 3, 4, 5, 6, 7, // k
        2, 2, 1, 2, 3, 4, 5, 6, // i
        3, 3, 2, 1, 2, 3, 4, 5, // t
        4, 4, 3, 2, 1, 2, 3, 4, // t
        5, 5, 4, 3, 2, 2, 3, 4, // e
        6, 6, 5, 4, 3, 3, 2, 3, // n
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(levenshteinTable(u"", u""), std::vector<int>{0});
}

TEST(Levenshtein, Distances)
{
    struct Case
    {
        String a, b;
        int distance;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"kitten", "sitting", 3},
        {"flaw", "lawn", 2},
        {"RPM", "rpm", 3}, // letter case counts
        {"brv", "bravo", 2},
        {"brv", "beta", 3},
        {String(L"\U0001F600"), "", 2}, // two UTF-16 units
        {String(L"a\U0001F600"), String(L"a\U0001F601"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.utf8_string() + " / " + c.b.utf8_string());
        EXPECT_EQ(levenshteinDistance(c.a, c.b), c.distance);
        EXPECT_EQ(levenshteinDistance(c.b, c.a), c.distance);
        const std::vector<int> table = levenshteinTable(c.a.toUtf16(), c.b.toUtf16());
        EXPECT_EQ(table.back(), c.distance);
    }
}

TEST(ComboSearch, WordsOfAQuery)
{
    struct Case
    {
        String text;
        int words;
        int cutAfter;
        String cut;
    };
    const Case cases[] = {
        {"", 0, 1, ""},
        {"   ", 0, 1, "   "},
        {"idle speed", 2, 1, "idle"},
        {"  idle  speed target", 3, 2, "  idle  speed"},
        {"idle", 1, 3, "idle"},
        {"idle speed", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        EXPECT_EQ(wordCount(c.text), c.words);
        EXPECT_EQ(firstWords(c.text, c.cutAfter), c.cut);
    }
}

TEST(ComboSearch, ClosestItem)
{
    const ItemTexts greek = itemsOf({"alpha", "beta", "bravo"});
    EXPECT_EQ(findClosestItem(greek, "brv"), 2);
    EXPECT_EQ(findClosestItem(greek, "b"), 1); // beta at 3, bravo at 4
    EXPECT_EQ(findClosestItem(itemsOf({}), "b"), -1);
    // A one-word query compares with the items' first words only.
    const ItemTexts maps = itemsOf({"Ignition timing main", "Fuel main table", "Idle"});
    EXPECT_EQ(findClosestItem(maps, "fuel"), 1);
    EXPECT_EQ(findClosestItem(maps, "Fuel main"), 1);
    EXPECT_EQ(findClosestItem(maps, "Ignitoin"), 0);
}

TEST(ComboSearch, InitialStepsAndWraps)
{
    const ItemTexts greek = itemsOf({"alpha", "beta", "", "bravo"});
    struct Case
    {
        int current;
        wchar_t ch;
        int found;
    };
    const Case cases[] = {
        {1, L'b', 3},  // beta current: on to bravo
        {3, L'b', 1},  // from bravo round to beta
        {-1, L'b', 1}, // nothing current: from the top
        {0, L'a', 0},  // the only one: the current item itself
        {1, L'B', 2},  // exact comparison: no "B"; the closest text is the empty one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(findItemByInitial(greek, c.current, c.ch), c.found);
    }
    EXPECT_EQ(findItemByInitial(itemsOf({"alpha", "beta", "bravo"}), 2, L'B'), 1);
    EXPECT_EQ(findItemByInitial(itemsOf({}), -1, L'a'), -1);
}

TEST(ComboSearch, TypeAheadBuffer)
{
    TypeAhead buffer;
    EXPECT_EQ(buffer.add('b', 10000), "b");
    EXPECT_EQ(buffer.add('r', 10500), "br");
    EXPECT_EQ(buffer.add('v', 12500), "brv"); // exactly the timeout: still one text
    EXPECT_EQ(buffer.add('a', 14501), "a");   // a pause beyond it starts over
    // A key that does not type keeps the text and the time.
    EXPECT_EQ(buffer.add(WXK_LEFT, 15000), "");
    EXPECT_EQ(buffer.text, "a");
    EXPECT_EQ(buffer.lastKeyTime, 14501);
    // A clock that went back counts from its new time.
    EXPECT_EQ(buffer.add('b', 100), "ab");
    EXPECT_EQ(buffer.lastKeyTime, 100);

    for (int key : {0, 31, 127, 256, 300, -5})
        EXPECT_FALSE(isTypeAheadKey(key)) << key;
    for (int key : {' ', 'a', 'Z', '~'})
        EXPECT_TRUE(isTypeAheadKey(key)) << key;
}

TEST(ComboSearch, WheelKeepsOneRemainder)
{
    struct Step
    {
        int rotation;
        int steps;
        int remainder;
    };
    const Step steps[] = {
        {60, 0, 60},     {60, 1, 0}, // two half notches make one step
        {-250, -2, -10}, {10, 0, 0}, // two and a bit back, then the bit forward
        {360, 3, 0},
    };
    int accumulator = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.rotation);
        EXPECT_EQ(wheelSteps(accumulator, s.rotation, 120), s.steps);
        EXPECT_EQ(accumulator, s.remainder);
    }
    // No wheel reports a delta of 0; it must not divide by it.
    EXPECT_EQ(wheelSteps(accumulator, 120, 0), 0);
    accumulator = std::numeric_limits<int>::max() - 1;
    EXPECT_EQ(wheelSteps(accumulator, std::numeric_limits<int>::max(), 1),
              std::numeric_limits<int>::max());
}

TEST(ComboSearch, ClampedStep)
{
    EXPECT_EQ(clampedStep(2, 1, 3), 2);   // Down at the last stays
    EXPECT_EQ(clampedStep(-1, -1, 3), 0); // Up with none selects the first
    EXPECT_EQ(clampedStep(0, -1, 3), 0);
    EXPECT_EQ(clampedStep(0, 5, 3), 2);
    EXPECT_EQ(clampedStep(0, 1, 0), -1);
    EXPECT_EQ(clampedStep(std::numeric_limits<int>::max(), 1, 4), 3);
}

TEST(ComboFace, ColoursByState)
{
    const wxColour background(30, 30, 30), foreground(220, 220, 220);
    const auto system = [](int entry) { return wxColour(entry, entry, entry); };
    const wxColour s13 = system(13), s14 = system(14), s16 = system(16), s17 = system(17);
    struct Case
    {
        int state;
        bool enabled;
        ComboFaceColours expected; // face, text, border, arrow, button face
    };
    const Case cases[] = {
        {0, true, {background, foreground, s16, s16, background}},
        {0, false, {background, s17, s16, s16, background}},
        {kComboFocused, true, {background, foreground, s13, s13, background}},
        {kComboPopupShown, true, {s16, foreground, s16, s14, s13}},
        {kComboFocused | kComboPopupShown, true, {s13, foreground, s13, s14, s13}},
        {kComboHovered, true, {s16, foreground, s16, s13, background}},
        {kComboHovered | kComboPopupShown, true, {s16, foreground, s16, s14, s13}},
        {kComboHovered | kComboFocused, true, {s13, foreground, s13, s13, background}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(comboFaceColours(c.state, c.enabled, background, foreground, system), c.expected);
    }
}

TEST(ComboFace, Arrow)
{
    const ComboArrow arrow = comboArrow(80, 20, 24);
    // q = 5: at (85, 9), then (95, 9) and (90, 14).
    EXPECT_EQ(arrow.corners[0], wxPoint(85, 9));
    EXPECT_EQ(arrow.corners[1], wxPoint(95, 9));
    EXPECT_EQ(arrow.corners[2], wxPoint(90, 14));
}
