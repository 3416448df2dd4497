// Colours chosen against their surface: the heading colour on the surfaces of
// both themes (the light blue only where it reads), the fall-back to black or
// white, and the surface a window's content is painted over.
#include "gui/graphics/ReadableColour.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr::gui::wx;

namespace {

const wxColour kDarkBlue(0, 51, 153);
const wxColour kLightBlue(122, 192, 255);

TEST(ReadableColour, HeadingsReadOnTheSurfacesOfBothThemes)
{
    struct Case
    {
        const char* surface;
        wxColour background;
        wxColour heading;
    };
    const Case cases[] = {
        // Light: white content, GTK's and the toolkit's grey faces.
        {"white", wxColour(255, 255, 255), kDarkBlue},
        {"light face", wxColour(240, 240, 240), kDarkBlue},
        {"GTK face", wxColour(246, 245, 244), kDarkBlue},
        {"hovered task button", wxColour(208, 228, 253), kDarkBlue},
        // Dark: workspace, window, button face and shadow of the dark theme.
        {"dark workspace", wxColour(0x1E, 0x1E, 0x1E), kLightBlue},
        {"dark window", wxColour(0x25, 0x25, 0x26), kLightBlue},
        {"dark face", wxColour(0x2D, 0x2D, 0x30), kLightBlue},
        {"dark shadow", wxColour(0x3F, 0x3F, 0x46), kLightBlue},
        // Neither blue reads on a mid grey: black does.
        {"mid grey", wxColour(128, 128, 128), *wxBLACK},
        // A saturated blue face: neither blue, white does.
        {"blue face", wxColour(0, 70, 170), *wxWHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        const wxColour heading = headingColour(c.background);
        EXPECT_EQ(heading, c.heading);
        EXPECT_GE(korr::testing::contrastRatio(heading, c.background), 4.5);
    }
}

TEST(ReadableColour, TheMoreReadableOfTwoAndItsMeasure)
{
    EXPECT_NEAR(colourContrast(*wxBLACK, *wxWHITE), 21.0, 1e-9);
    EXPECT_NEAR(colourContrast(kLightBlue, *wxWHITE),
                korr::testing::contrastRatio(kLightBlue, *wxWHITE), 1e-6);
    // The light blue on white is the fault this guards against: about 2 : 1.
    EXPECT_LT(colourContrast(kLightBlue, *wxWHITE), 2.5);
    // Either order of the candidates gives the same answer; a tie keeps the
    // first.
    EXPECT_EQ(readableColourOn(*wxWHITE, kLightBlue, kDarkBlue), kDarkBlue);
    EXPECT_EQ(readableColourOn(*wxWHITE, kDarkBlue, kLightBlue), kDarkBlue);
    EXPECT_EQ(readableColourOn(*wxWHITE, kDarkBlue, kDarkBlue), kDarkBlue);
    // A lower least contrast keeps a weaker candidate.
    EXPECT_EQ(readableColourOn(wxColour(128, 128, 128), kLightBlue, kDarkBlue, 1.5), kDarkBlue);
}

TEST(ReadableColour, TheSurfaceIsTheNearestBackgroundOfItsOwn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "surface");
    auto* outer = new wxPanel(frame);
    auto* inner = new wxPanel(outer);
    auto* leaf = new wxWindow(inner, wxID_ANY);
    // Nothing set: the platform's colour of the window itself.
    EXPECT_EQ(surfaceColour(*leaf), leaf->GetBackgroundColour());
    outer->SetBackgroundColour(wxColour(30, 30, 30));
    EXPECT_EQ(surfaceColour(*leaf), wxColour(30, 30, 30));
    EXPECT_EQ(headingColourFor(*leaf), kLightBlue);
    inner->SetBackgroundColour(*wxWHITE);
    EXPECT_EQ(surfaceColour(*leaf), *wxWHITE);
    EXPECT_EQ(headingColourFor(*leaf), kDarkBlue);
    // A top-level window ends the search: its parent's colour is not the
    // surface of a dialog over it.
    frame->SetBackgroundColour(*wxBLACK);
    auto* dialog = new wxFrame(frame, wxID_ANY, "over it");
    auto* onDialog = new wxWindow(dialog, wxID_ANY);
    EXPECT_EQ(surfaceColour(*onDialog), onDialog->GetBackgroundColour());
    frame->Destroy();
}

} // namespace
