#include "gui/widgets/Hyperlink.h"

#include "gui/graphics/AppGraphics.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr::gui::wx;

namespace {

TEST(HyperlinkTest, ColoursOfTheSurfaceAndAVisitedLinkKeepsItsColour)
{
    ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "link");
    struct Case
    {
        const char* surface;
        int themeMode;
        wxColour background;
        wxColour link;
        wxColour hover;
    };
    // The theme setting alone does not choose: the dark mode on a white
    // surface keeps the light theme's link, which reads there.
    const Case cases[] = {
        {"light", 0, *wxWHITE, wxColour(0, 74, 255), wxColour(170, 0, 0)},
        {"dark", 1, wxColour(0x25, 0x25, 0x26), wxColour(122, 192, 255), wxColour(241, 241, 241)},
        {"dark mode on white", 1, *wxWHITE, wxColour(0, 74, 255), wxColour(170, 0, 0)},
        {"light mode on dark", 0, wxColour(30, 30, 30), wxColour(122, 192, 255),
         wxColour(241, 241, 241)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        setThemeMode(c.themeMode);
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(c.background);
        auto* link = new Hyperlink(panel, "Release notes", "https://example.invalid/notes");
        EXPECT_EQ(link->GetNormalColour(), c.link);
        EXPECT_EQ(link->GetVisitedColour(), c.link);
        EXPECT_EQ(link->GetHoverColour(), c.hover);
        EXPECT_GE(korr::testing::contrastRatio(link->GetNormalColour(), c.background), 4.5);
        EXPECT_EQ(link->GetName(), "hyperlink");
        EXPECT_TRUE(link->HasFlag(wxHL_CONTEXTMENU));
        EXPECT_TRUE(link->HasFlag(wxNO_BORDER));
    }
    setThemeMode(0);
    frame->Destroy();
}

// A surface that changes after the link was made (a theme, a task look):
// the link takes the colours of the new one when it paints next.
TEST(HyperlinkTest, ASurfaceChangedLaterIsReadWhenTheLinkPaints)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "link", wxPoint(20, 20), wxSize(200, 60));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(*wxWHITE);
    auto* link = new Hyperlink(panel, "Release notes", "https://example.invalid/notes");
    frame->Show();
    EXPECT_EQ(link->GetNormalColour(), wxColour(0, 74, 255));
    panel->SetBackgroundColour(wxColour(30, 30, 30));
    link->Refresh();
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return link->GetNormalColour() == wxColour(122, 192, 255);
    }));
    frame->Destroy();
}

// The control sends wxEVT_HYPERLINK and opens the URL when nothing processed
// the event; the frame below stands in for the browser.
TEST(HyperlinkTest, AListenerTakesTheClickInsteadOfTheBrowser)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "link");
    auto* link = new Hyperlink(frame, "Release notes", "https://example.invalid/notes");
    int reachedParent = 0;
    frame->Bind(wxEVT_HYPERLINK, [&](wxHyperlinkEvent&) { ++reachedParent; });
    const auto click = [&] {
        wxHyperlinkEvent event(link, link->GetId(), link->GetURL());
        return link->GetEventHandler()->ProcessEvent(event);
    };

    EXPECT_TRUE(click());
    EXPECT_EQ(reachedParent, 1);

    int clicks = 0;
    auto connection = link->clicked.connect([&] { ++clicks; });
    EXPECT_TRUE(click());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reachedParent, 1);

    connection.disconnect();
    EXPECT_TRUE(click());
    EXPECT_EQ(reachedParent, 2);
    frame->Destroy();
}

} // namespace
