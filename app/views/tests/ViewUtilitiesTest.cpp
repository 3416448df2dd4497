/*
 * Checks two view helpers: placing a popup beside an anchor rectangle, and making an identifier
 * out of free text. Two tests walk a table of inputs and expected results and carry on after a
 * mismatch, so one run reports every failing row. The third expects an exception.
 */
#include "app/views/ViewUtilities.h"

#include "core/foundation/parsers/ParseError.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceNear, PutsThePopupOnTheRoomierSideAndKeepsItInsideTheWorkArea)
{
    struct Case
    {
        const char* what;
        wxRect anchor;
        wxRect area;
        wxSize popup;
        wxPoint expected;
    };
    const wxRect screen(0, 0, 1000, 800);
    // The right and bottom edges of a wxRect are inclusive. In the first row the anchor spans x
    // 100 to 149 and y 100 to 119: its middle is (100 + 149) / 2 = 124, less half the popup's 200
    // gives x 24, and the popup starts at y 119.
    const Case cases[] = {
        {"below, centred on a narrower anchor", {100, 100, 50, 20}, screen, {200, 100}, {24, 119}},
        {"below, centred, then pushed inside", {10, 100, 40, 20}, screen, {200, 100}, {0, 119}},
        {"above when less room below", {400, 700, 100, 20}, screen, {100, 100}, {400, 600}},
        {"right of a tall anchor", {100, 0, 20, 800}, screen, {100, 100}, {119, 0}},
        {"left, centred on a lower anchor", {900, 300, 20, 20}, screen, {80, 100}, {820, 259}},
        {"left of a corner anchor, clamped at the bottom",
         {990, 790, 5, 5},
         screen,
         {100, 100},
         {890, 699}},
        {"work area off the origin, empty popup",
         {1100, 100, 50, 20},
         {1000, 50, 800, 600},
         {0, 0},
         {1149, 100}},
        {"below, pushed back from the right edge", {950, 10, 10, 10}, screen, {100, 20}, {899, 19}},
        {"wider than the area: left edge stays",
         {10, 10, 10, 10},
         {0, 0, 100, 100},
         {300, 20},
         {0, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txcore::placeNearPosition(c.anchor, c.area, c.popup), c.expected);
    }
}

TEST(MakeViewIdentifier, KeepsIdentifierCharactersAndLowersTheRest)
{
    struct Case
    {
        korr::String text;
        std::string expected;
    };
    // The euro sign takes three UTF-8 bytes but becomes one underscore, so characters are
    // replaced, not bytes. Position matters too: "2nd" loses its leading 2, while "z_1" keeps its
    // 1.
    const Case cases[] = {
        {"Fuel Map", "fuel_map"},
        {"2nd Gear", "_nd_gear"},
        {"$x.y-z_1", "$x.y-z_1"},
        {".a", "_a"},
        {"-a", "_a"},
        {"", ""},
        {L"Z\u00fcndung", "z\xc3\xbc"
                          "ndung"},
        {L"a\u20acb", "a_b"},
        {L"\u00c4RGER \u0394", "\xc3\xa4rger_\xce\xb4"},
        {"Boost (kPa)", "boost__kpa_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(txcore::makeViewIdentifier(c.text), c.expected);
    }
}

TEST(MakeViewIdentifier, RefusesATextWithASurrogate)
{
    // The surrogate is appended as a number because C++ rejects a universal character name for it
    // in a literal.
    const korr::String text = korr::String(L"ab") + korr::String(1, wchar_t(0xD800));
    try {
        txcore::makeViewIdentifier(text);
        FAIL() << "no exception";
    } catch (const korr::parsers::EncodingException& e) {
        EXPECT_NE(std::string(e.what()).find("Can't UTF8 encode a UTF16 surrogate character"),
                  std::string::npos);
    }
}

} // namespace
