#include "gui/graphics/ControlColours.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/renderer.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace control_colours_test {

const wxColour kBackground(250, 240, 230);
const wxColour kForeground(10, 20, 30);
const wxColour kHighlight(0, 120, 215);
const wxColour kHighlightText(255, 255, 254);
const wxColour kShadow(160, 160, 161);
const wxColour kGreyText(109, 109, 110);

RgbaColour testColour(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_HIGHLIGHT:
        return toRgba(kHighlight);
    case wxSYS_COLOUR_HIGHLIGHTTEXT:
        return toRgba(kHighlightText);
    case wxSYS_COLOUR_BTNSHADOW:
        return toRgba(kShadow);
    case wxSYS_COLOUR_GRAYTEXT:
        return toRgba(kGreyText);
    default:
        return RgbaColour{1, 2, 3, 255};
    }
}

TEST(ControlColours, ByState)
{
    korr::testing::SystemColourScope colours(&testColour);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "control colours");
    frame->SetBackgroundColour(kBackground);
    frame->SetForegroundColour(kForeground);

    const wxColour& bg = kBackground;
    const wxColour& hl = kHighlight;
    const struct
    {
        const char* name;
        int flags;
        wxColour background, frame, glyph, buttonFace;
    } cases[] = {
        {"normal", 0, bg, kShadow, kShadow, bg},
        {"focused", wxCONTROL_FOCUSED, bg, hl, hl, bg},
        {"pressed", wxCONTROL_PRESSED, kShadow, kShadow, kHighlightText, hl},
        {"current", wxCONTROL_CURRENT, kShadow, kShadow, hl, bg},
        {"focused and pressed", wxCONTROL_FOCUSED | wxCONTROL_PRESSED, hl, hl, kHighlightText, hl},
        {"focused and current", wxCONTROL_FOCUSED | wxCONTROL_CURRENT, hl, hl, hl, bg},
        {"pressed wins over current", wxCONTROL_PRESSED | wxCONTROL_CURRENT, kShadow, kShadow,
         kHighlightText, hl},
        {"other bits are not looked at", wxCONTROL_DISABLED | wxCONTROL_CHECKED, bg, kShadow,
         kShadow, bg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlColours got = controlColours(*frame, c.flags);
        EXPECT_EQ(toRgba(got.background), toRgba(c.background));
        EXPECT_EQ(toRgba(got.text), toRgba(kForeground));
        EXPECT_EQ(toRgba(got.frame), toRgba(c.frame));
        EXPECT_EQ(toRgba(got.glyph), toRgba(c.glyph));
        EXPECT_EQ(toRgba(got.buttonFace), toRgba(c.buttonFace));
    }

    // A disabled window writes in the grey text.
    frame->Enable(false);
    EXPECT_EQ(toRgba(controlColours(*frame, 0).text), toRgba(kGreyText));
    frame->Destroy();
}

} // namespace control_colours_test
