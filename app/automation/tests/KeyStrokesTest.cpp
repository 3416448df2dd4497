// Key descriptions as strokes: the modifiers in their order around the key,
// a key pressed or released alone, and texts that are no accelerator (the
// GUI library's parser passes over a modifier it does not know).
#include "app/automation/KeyStrokes.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <optional>

namespace korr::automation {
namespace {

TEST(KeyStrokes, ModifiersGoDownFirstAndUpLast)
{
    struct Case
    {
        const char* text;
        std::optional<bool> pressed;
        std::vector<KeyStroke> strokes;
    };
    const Case cases[] = {
        {"Ctrl+Shift+A",
         std::nullopt,
         {{308, true}, {306, true}, {'A', true}, {'A', false}, {306, false}, {308, false}}},
        {"Shift+Alt+Ctrl+F5",
         std::nullopt,
         {{307, true},
          {308, true},
          {306, true},
          {WXK_F5, true},
          {WXK_F5, false},
          {306, false},
          {308, false},
          {307, false}}},
        {"Ctrl+Q", true, {{308, true}, {'Q', true}}},
        {"Ctrl+Q", false, {{'Q', false}, {308, false}}},
        {"x", std::nullopt, {{'x', true}, {'x', false}}},
    };
    for (const Case& c : cases) {
        const auto strokes = acceleratorStrokes(String(c.text), c.pressed);
        ASSERT_TRUE(strokes) << c.text;
        EXPECT_EQ(*strokes, c.strokes) << c.text;
    }
    EXPECT_EQ(keyCodeStrokes(13, std::nullopt), (std::vector<KeyStroke>{{13, true}, {13, false}}));
    EXPECT_EQ(keyCodeStrokes(13, false), (std::vector<KeyStroke>{{13, false}}));
}

TEST(KeyStrokes, TextsThatAreNoAcceleratorGiveNone)
{
    for (const char* text : {"", "Ctrl+", "Ctrl+Nonsense", "Shift+Alt+"})
        EXPECT_FALSE(acceleratorStrokes(String(text), std::nullopt)) << text;
    // Control characters, at which the parser would stop.
    const String nul(wxString(wxUniChar(0)));
    for (const String& text : {nul, String("Ctrl+") + nul + "A", String("Ctrl+\tA"),
                               String("A") + String(wxString(wxUniChar(0x7F)))})
        EXPECT_FALSE(acceleratorStrokes(text, std::nullopt));
}

} // namespace
} // namespace korr::automation
