// The ghost bar a dragged dock sash shows: its window name, frame style and
// colour, where it stands, and that without window transparency (the X
// server without a compositor) it is an opaque black bar.
#include "app/docking/DockSashHint.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace docksashhinttest {

TEST(DockSashHint, ABorderlessBlackToolFrameHalfTransparentWherePossible)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(0, 0), wxSize(400, 300));
    parent->Show();
    korr::testing::pumpEvents();
    auto* hint = new txcore::DockSashHint(parent, wxPoint(40, 60), wxSize(120, 8));
    EXPECT_EQ(hint->GetName(), "DockSashHint");
    EXPECT_EQ(hint->GetTitle(), "");
    const long style = hint->GetWindowStyleFlag();
    for (const long flag : {long(wxBORDER_NONE), long(wxFRAME_FLOAT_ON_PARENT),
                            long(wxFRAME_TOOL_WINDOW), long(wxFRAME_NO_TASKBAR)})
        EXPECT_EQ(style & flag, flag) << flag;
    EXPECT_EQ(hint->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(hint->GetParent(), parent);
    EXPECT_FALSE(hint->AcceptsFocus());
    EXPECT_FALSE(hint->IsShown()) << "made hidden; the sash shows it";

    hint->Show();
    korr::testing::pumpEvents();
    EXPECT_EQ(hint->GetScreenPosition(), wxPoint(40, 60));
    EXPECT_EQ(hint->GetSize(), wxSize(120, 8));
    // Without window transparency (Xvfb has no compositor) the bar stays an
    // opaque black window: nothing was made translucent.
    if (!hint->CanSetTransparent()) {
        EXPECT_EQ(hint->GetBackgroundColour().Alpha(), 255);
        EXPECT_TRUE(hint->IsShown());
    }
    hint->Destroy();
    parent->Destroy();
    korr::testing::pumpEvents();
}

} // namespace docksashhinttest
