#include "gui/widgets/Hyperlink.h"

#include "gui/graphics/AppGraphics.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr::gui::wx;

namespace {

TEST(HyperlinkTest, ColoursOfEachThemeAndAVisitedLinkKeepsItsColour)
{
    ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "link");
    struct Case
    {
        int themeMode;
        wxColour link;
        wxColour hover;
    };
    const Case cases[] = {
        {0, wxColour(0, 74, 255), wxColour(170, 0, 0)},
        {1, wxColour(122, 192, 255), wxColour(241, 241, 241)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themeMode);
        setThemeMode(c.themeMode);
        auto* link = new Hyperlink(frame, "Release notes", "https://example.invalid/notes");
        EXPECT_EQ(link->GetNormalColour(), c.link);
        EXPECT_EQ(link->GetVisitedColour(), c.link);
        EXPECT_EQ(link->GetHoverColour(), c.hover);
        EXPECT_EQ(link->GetName(), "hyperlink");
        EXPECT_TRUE(link->HasFlag(wxHL_CONTEXTMENU));
        EXPECT_TRUE(link->HasFlag(wxNO_BORDER));
    }
    setThemeMode(0);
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
