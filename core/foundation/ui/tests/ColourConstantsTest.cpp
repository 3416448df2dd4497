// The sixteen fixed colours in their order, and colours built from a short
// list of bytes.
#include "core/foundation/ui/ColourConstants.h"
#include "core/foundation/ui/ColourNames.h"

#include <gtest/gtest.h>
#include <string>

using korr::ColourRgba;

TEST(ColourConstants, SixteenOpaqueColoursInTheirOrder)
{
    const char* const expected[] = {
        "#000000", "#FFFFFF", "#008080", "#00FFFF", "#FF0000", "#FF7F00", "#FFFF00", "#0000FF",
        "#008000", "#00FF00", "#C0C0C0", "#FF00FF", "#161D1F", "#FDB813", "#1E90FF", "#696969",
    };
    ASSERT_EQ(korr::kColourConstants.size(), std::size(expected));
    for (std::size_t i = 0; i < korr::kColourConstants.size(); ++i) {
        SCOPED_TRACE(i);
        // The hex form drops alpha only for an opaque colour.
        EXPECT_EQ(korr::colourHexText(korr::kColourConstants[i]).ToStdString(), expected[i]);
    }
    // The program's own two agree with the named colours of the same name.
    int found = 0;
    for (int i = 0; i < korr::gui::wx::kNamedColourCount; ++i) {
        const korr::String name = korr::gui::wx::namedColourName(i);
        if (name == "CharcoalDark") {
            ++found;
            EXPECT_EQ(korr::gui::wx::namedColourValue(i), korr::kColourCharcoalDark);
        }
        if (name == "GoldenYellow") {
            ++found;
            EXPECT_EQ(korr::gui::wx::namedColourValue(i), korr::kColourGoldenYellow);
        }
    }
    EXPECT_EQ(found, 2);
}

TEST(ColourConstants, ABytesListFillsRedGreenBlueAlphaOverOpaqueBlack)
{
    struct Case
    {
        ColourRgba made;
        ColourRgba expected;
    };
    const Case cases[] = {
        {ColourRgba{}, {0, 0, 0, 255}},
        {ColourRgba{7}, {7, 0, 0, 255}},
        {ColourRgba{7, 8, 9}, {7, 8, 9, 255}},
        {ColourRgba{7, 8, 9, 10}, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.made.red, c.expected.red);
        EXPECT_EQ(c.made.green, c.expected.green);
        EXPECT_EQ(c.made.blue, c.expected.blue);
        EXPECT_EQ(c.made.alpha, c.expected.alpha);
    }
}
