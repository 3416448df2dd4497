// The label's text without windows: the reference grammar, the placeholder
// scan and expansion, the escapes of its property, the bound, the name
// comparison, the alignments' names and the layout maths.
#include "app/dashboard/controls/LabelText.h"
#include "app/dashboard/controls/LabelAlignment.h"
#include "app/dashboard/controls/LabelLayout.h"
#include "app/dashboard/controls/LabelPlaceholderParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace label_text_test {

using korr::String;
using namespace txcore;

// Checks the label's text functions and layout maths through plain calls, without making a window.
// referenceNames turns the offsets of the reference search into names, and checks on the way that
// each range starts at "$[" and ends just past "]". The larger tests walk a table of inputs and
// results and name the failing entry with a trace. The text tests cover references, expansion,
// escapes and names; the layout tests feed in sizes and compare the resulting rectangles and
// lines.
std::vector<std::wstring> referenceNames(const std::wstring& text)
{
    std::vector<std::wstring> names;
    for (const LabelReference& r : findLabelReferences(text)) {
        EXPECT_EQ(text.substr(r.begin, 2), L"$[");
        EXPECT_EQ(text[r.end - 1], L']');
        names.push_back(text.substr(r.nameBegin, r.nameEnd - r.nameBegin));
    }
    return names;
}

TEST(LabelReferenceGrammar, FindsTheReferencesInTextOrder)
{
    // A "$$" pair is used up as an escape, so "$$[abc]" holds no reference, while "$$$[x]" has one
    // after the pair. A name runs to the first "]", so "$[a$[b]" gives the single name "a$[b", and
    // blanks inside the brackets belong to the name. Unlike the expansion further down, this
    // search goes on past a character such as the degree sign.
    const struct
    {
        const wchar_t* text;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"Speed: $[VehicleSpeed] km/h", {L"VehicleSpeed"}},
        {L"$$[abc]", {}},
        {L"$[a]$[b]", {L"a", L"b"}},
        {L"$[unterminated", {}},
        {L"", {}},
        {L"  $[ Coolant Temp ]  ", {L" Coolant Temp "}},
        {L"$$$[x]", {L"x"}},
        {L"$[a$[b]", {L"a$[b"}},
        {L"\u00b0C $[x]", {L"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.text));
        EXPECT_EQ(referenceNames(c.text), c.names);
    }
    const std::vector<LabelReference> refs = findLabelReferences(L"Speed: $[VehicleSpeed] km/h");
    ASSERT_EQ(refs.size(), 1u);
    // The fields are begin, end, name begin and name end, with exclusive ends. "Speed: " takes 7
    // characters, so "$[" is at 7, the 12 letters of the name run from 9 to 21, and 22 is just
    // past the "]".
    EXPECT_EQ(refs[0], (LabelReference{7, 22, 9, 21}));
}

// The units the lookup knows, by exact name; anything else is unknown.
String units(const String& name)
{
    static const std::map<std::wstring, std::wstring> known = {
        {L"Coolant Temp", L"\u00b0C"}, {L"RPM", L"rpm"}, {L"Boost", L"kPa"}};
    auto it = known.find(name.toStdWString());
    // An empty result makes the placeholder vanish but leaves the text round it: "a $[nothing] b"
    // keeps both blanks.
    return it == known.end() ? String() : String(it->second);
}

TEST(LabelExpansion, ReplacesPlaceholdersAndEscapesUpToTheFirstWideCharacter)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"Temp [$[Coolant Temp]]", L"Temp [\u00b0C]"},
        {L"$[RPM] / $[Boost]", L"rpm / kPa"},
        {L"a $[nothing] b", L"a  b"},
        {L"$$", L"$"},
        {L"$$[RPM]", L"$[RPM]"},
        {L"cost $$5", L"cost $5"},
        {L"x$[]y", L"xy"},
        {L"$[RPM", L"$[RPM"},
        {L"$[", L"$["},
        {L"$", L"$"},
        // A character of code 128 or above ends the scan: what follows is
        // shown as typed, what came before is replaced.
        {L"\u00b0C $[Coolant Temp]", L"\u00b0C $[Coolant Temp]"},
        {L"$[RPM] \u00b0 $[RPM] $$", L"rpm \u00b0 $[RPM] $$"},
        {L"$[RP\u00b0M]", L"$[RP\u00b0M]"},
        {L"line\n$[RPM]\tend", L"line\nrpm\tend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.text));
        EXPECT_EQ(expandLabelText(String(c.text), units), String(c.shown));
    }
    EXPECT_EQ(expandLabelText(String("a$[RPM]b"), LabelUnitsLookup()), String("ab"))
        << "without a lookup placeholders show nothing";
}

TEST(LabelExpansion, TheScanTellsItsDelegateInTextOrderAndWhereItStopped)
{
    const std::wstring text = L"$$ $[a] $[b $[] \u00e9 $[c]";
    LabelPlaceholderRecorder recorder;
    // The result is the index of the character that stopped the scan, here 16, so the "$[c]" after
    // it is not recorded.
    EXPECT_EQ(scanLabelPlaceholders(text, recorder), text.find(L'\u00e9'));
    // Each record holds the escape flag, begin, end, name begin and name end. The "$$" covers 0 to
    // 2 and has an empty name at its end; "$[a]" covers 3 to 7 with its name from 5 to 6.
    const std::vector<LabelPlaceholder> expected = {
        {true, 0, 2, 2, 2},
        {false, 3, 7, 5, 6},
        // "$[b $[]": the name runs to the first "]", over the second "$[".
        {false, 8, 15, 10, 14},
    };
    EXPECT_EQ(recorder.records(), expected);

    LabelPlaceholderRecorder all;
    // Nothing stops this scan, so it returns the text's length, 3.
    EXPECT_EQ(scanLabelPlaceholders(L"$[x", all), 3u);
    EXPECT_TRUE(all.records().empty()) << "an unclosed name is never confirmed";
}

TEST(LabelEscapes, ThePropertyFormRoundTripsAndDropsUnknownPairs)
{
    // A stored backslash is doubled, so a backslash followed by the letter n does not come back as
    // a line break.
    const struct
    {
        const wchar_t* stored;
        const wchar_t* escaped;
    } both[] = {
        {L"", L""},          {L"two\nlines", L"two\\nlines"},
        {L"a\tb", L"a\\tb"}, {L"a\\b", L"a\\\\b"},
        {L"\\n", L"\\\\n"},  {L"\u00b0C", L"\u00b0C"},
    };
    for (const auto& c : both) {
        SCOPED_TRACE(String(c.stored));
        EXPECT_EQ(escapeLabelText(String(c.stored)), String(c.escaped));
        EXPECT_EQ(unescapeLabelText(String(c.escaped)), String(c.stored));
    }
    // Escaping does not produce these forms, so they are checked in one direction only. An unknown
    // pair loses both characters, and a single backslash at the end is dropped. Of three
    // backslashes the first two make one and the third goes. The letters keep their case: "\N" is
    // not a line break.
    const struct
    {
        const wchar_t* typed;
        const wchar_t* stored;
    } typed[] = {
        {L"a\\qb", L"ab"}, {L"end\\", L"end"}, {L"\\", L""}, {L"\\\\\\", L"\\"}, {L"\\N", L""},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(String(c.typed));
        EXPECT_EQ(unescapeLabelText(String(c.typed)), String(c.stored));
    }
}

TEST(LabelText, TextsAreBoundedAndNamesCompareWithoutCase)
{
    // Ten characters over the bound, so the text must be cut to exactly the bound; a shorter one
    // stays as it is.
    const String longText(std::wstring(kMaxLabelTextLength + 10, L'x'));
    EXPECT_EQ(boundLabelText(longText).length(), kMaxLabelTextLength);
    EXPECT_EQ(boundLabelText(String("short")), String("short"));

    EXPECT_TRUE(sameLabelName(String("coolant temp"), String("Coolant TEMP")));
    EXPECT_TRUE(sameLabelName(String(""), String("")));
    // Only the case is ignored: a blank at the end makes another name.
    EXPECT_FALSE(sameLabelName(String("Coolant Temp"), String("Coolant Temp ")));
    EXPECT_FALSE(sameLabelName(String("RPM"), String("RPN")));
}

TEST(LabelAlignment, NamesReadWithoutCaseAndUnknownOnesFallBackPerDirection)
{
    // "Middle" is another name for the horizontal Center, but the vertical registry does not know
    // it and falls back to Top.
    const auto& h = korr::EnumRegistry<UserTextAlign>::instance();
    const auto& v = korr::EnumRegistry<UserTextVAlign>::instance();
    EXPECT_EQ(h.fromText(String("Middle")), UserTextAlign::Center);
    EXPECT_EQ(v.fromText(String("Middle")), UserTextVAlign::Top);
    EXPECT_EQ(h.fromText(String("right")), UserTextAlign::Right);
    EXPECT_EQ(v.fromText(String("BOTTOM")), UserTextVAlign::Bottom);
    // The fallback is for reading names only; a value without an entry gives an empty text.
    EXPECT_EQ(h.toText(UserTextAlign(7)), String());

    // The drop-downs list the names sorted.
    std::vector<String> names;
    for (const auto& [name, value] : h.sortedEntries())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<String>{String("Center"), String("Left"), String("Right")}));
    names.clear();
    for (const auto& [name, value] : v.sortedEntries())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<String>{String("Bottom"), String("Center"), String("Top")}));
}

TEST(LabelLayout, PlacesTheTextInsideThePaddingBesideTheIcon)
{
    // The paddings come off both sides: 200 - 2 * 5 = 190 wide and 40 - 2 * 4 = 32 high.
    const LabelGeometry plain = labelGeometry(wxSize(200, 40), 5, 4, wxSize());
    EXPECT_EQ(plain.padded, wxRect(5, 4, 190, 32));
    EXPECT_EQ(plain.textArea, plain.padded);
    const LabelGeometry withIcon = labelGeometry(wxSize(200, 40), 5, 4, wxSize(16, 16));
    EXPECT_EQ(withIcon.iconAt, wxPoint(5, 4));
    // The horizontal padding also separates icon and text: the text starts at 5 + 16 + 5 = 26 and
    // keeps 190 - 16 - 5 = 169.
    EXPECT_EQ(withIcon.textArea, wxRect(26, 4, 169, 32));
    // Paddings of 10 in a size of 6 would give -4; the size stops at 0 instead.
    EXPECT_EQ(labelGeometry(wxSize(6, 6), 5, 5, wxSize()).padded.GetSize(), wxSize(0, 0));

    const wxRect area(10, 20, 100, 50);
    const wxSize extent(40, 10);
    // Centred text starts at 10 + (100 - 40) / 2 = 40 and 20 + (50 - 10) / 2 = 40. Right and
    // bottom alignment stop one pixel short of the edge, at 69 and 59.
    const struct
    {
        UserTextAlign h;
        UserTextVAlign v;
        wxPoint at;
    } cases[] = {
        {UserTextAlign::Left, UserTextVAlign::Top, {10, 20}},
        {UserTextAlign::Center, UserTextVAlign::Center, {40, 40}},
        {UserTextAlign::Right, UserTextVAlign::Bottom, {10 + 100 - 40 - 1, 20 + 50 - 10 - 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeLabelText(area, extent, c.h, c.v), wxRect(c.at, extent));
}

TEST(LabelLayout, DividersKeepTheirGapAndTheIconDropsTheLeftOne)
{
    const wxRect padded(5, 5, 190, 30);
    const wxRect centred(80, 12, 40, 16);
    // The gap of 10 is kept on both sides of the text: the left line ends at 80 - 10 = 70 and the
    // right one starts at 80 + 40 + 10 = 130. They run out to the padded edges, 5 and 5 + 190 =
    // 195.
    const LabelDividers both = labelDividers(padded, centred, false, false, 10);
    EXPECT_EQ(both.y, 5 + 15 + 1);
    EXPECT_TRUE(both.left);
    EXPECT_EQ(both.leftFrom, 5);
    EXPECT_EQ(both.leftTo, 70);
    EXPECT_TRUE(both.right);
    EXPECT_EQ(both.rightFrom, 130);
    EXPECT_EQ(both.rightTo, 195);

    // The third argument tells that there is an icon; it removes the left line and leaves the
    // right one.
    EXPECT_FALSE(labelDividers(padded, centred, true, false, 10).left);
    EXPECT_TRUE(labelDividers(padded, centred, true, false, 10).right);
    // Left-aligned text: no line before it; an empty text keeps no gap.
    const LabelDividers left = labelDividers(padded, wxRect(5, 12, 0, 16), false, true, 10);
    EXPECT_FALSE(left.left);
    EXPECT_EQ(left.rightFrom, 5);
    // A text that fills the area leaves no room for either line.
    const LabelDividers full = labelDividers(padded, wxRect(8, 12, 185, 16), false, false, 10);
    // The left line would have to end at 8 - 10 = -2, before the edge at 5, and the right one to
    // start at 8 + 185 + 10 = 203, past the edge at 195.
    EXPECT_FALSE(full.left);
    EXPECT_FALSE(full.right);
}

TEST(LabelLayout, SizeHintsAddPaddingsAndTheIcon)
{
    const wxSize display(120, 14);
    const wxSize wrapped(60, 42);
    // One line of text: 120 + 2 * 5 = 130 wide and 14 + 2 * 4 = 22 high.
    LabelSizeHints h = labelSizeHints(display, wrapped, false, 5, 4, wxSize());
    EXPECT_EQ(h.width, 130);
    EXPECT_EQ(h.height, 22);
    // With wrapping on, the height comes from the wrapped text: 42 + 2 * 4 = 50.
    h = labelSizeHints(display, wrapped, true, 5, 4, wxSize());
    EXPECT_EQ(h.width, 130) << "the width is the unwrapped text's";
    EXPECT_EQ(h.height, 50);
    h = labelSizeHints(display, wrapped, false, 5, 4, wxSize(32, 32));
    EXPECT_EQ(h.width, 130 + 32 + 5);
    // The larger height wins: the icon's 32 is above the padded text's 22, and no padding is added
    // to it.
    EXPECT_EQ(h.height, 32);
}

} // namespace label_text_test
