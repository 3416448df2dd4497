/*
 * Checks the hex and decimal text of a colour in both directions. The first test formats each
 * colour and parses both texts back; the second only parses, including texts that must be refused.
 * Targets are preset to 9s or 7s, so a channel the parser leaves alone shows.
 */
#include "core/foundation/ui/ColourText.h"

#include <gtest/gtest.h>

using korr::RgbaColour;
using korr::String;

TEST(ColourText, OpaqueColoursDropAlphaOthersPutItFirstInHex)
{
    const struct
    {
        RgbaColour colour;
        const char* hex;
        const char* decimal;
    } cases[] = {
        {{255, 0, 128, 255}, "#FF0080", "255, 0, 128"},
        {{1, 2, 3, 4}, "#04010203", "1, 2, 3, 4"},
        {{0, 0, 0, 0}, "#00000000", "0, 0, 0, 0"},
        {{10, 171, 205, 254}, "#FE0AABCD", "10, 171, 205, 254"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        // Alpha 254 is not opaque, so it leads: 254, 10, 171, 205 give FE, 0A, AB, CD.
        EXPECT_EQ(korr::colourHexText(c.colour), c.hex);
        EXPECT_EQ(korr::colourDecimalText(c.colour), c.decimal);
        // Both forms read back to the same colour.
        RgbaColour back{9, 9, 9, 9};
        ASSERT_TRUE(korr::parseColour(String(c.hex), back));
        // For #FF0080 this needs six digits to set alpha to 255, not leave the preset 9.
        EXPECT_EQ(back, c.colour);
        // Preset again, or the channels from the hex text would hide a decimal parse that wrote
        // nothing.
        back = {9, 9, 9, 9};
        ASSERT_TRUE(korr::parseColour(String(c.decimal), back));
        if (c.colour.alpha == 255) // three items leave alpha alone
            EXPECT_EQ(back, (RgbaColour{c.colour.red, c.colour.green, c.colour.blue, 9}));
        else
            EXPECT_EQ(back, c.colour);
    }
}

TEST(ColourText, ParsingAcceptsAndRefuses)
{
    const RgbaColour start{7, 7, 7, 7};
    const struct
    {
        const char* text;
        bool ok;
        RgbaColour expected;
    } cases[] = {
        {"10 ,20, 30", true, {10, 20, 30, 7}},
        {" 1 , 2 , 3 , 4 , 5", true, {1, 2, 3, 4}}, // items after the fourth are ignored
        {"#abcdef", true, {0xAB, 0xCD, 0xEF, 255}},
        {"#04010203", true, {1, 2, 3, 4}},
        {"10, 20", false, start},
        {"10, x, 30", false, start},
        {"10, 20, ", false, start},
        {"", false, start},
        {"#", false, start},
        {"#FFFF", false, start},
        {"#FF00800", false, start},
        {"#FF008000FF", false, start},
        {"#GG0080", false, start},
        {"#FF0080 ", false, start},
        {" #FF0080", false, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RgbaColour colour = start;
        EXPECT_EQ(korr::parseColour(String(c.text), colour), c.ok);
        // Checked after a refusal too: "10, x, 30" must leave the 7s, though its first item is a
        // valid 10.
        EXPECT_EQ(colour, c.expected);
    }
}
