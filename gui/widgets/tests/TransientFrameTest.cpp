#include "gui/widgets/TransientFrame.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

TEST(TransientFrame, ClosingTellsFirstThenHidesOrDestroys)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        auto* frame = new TransientFrame(owner, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT);
        frame->destroyOnClose = destroy;
        std::vector<bool> shownWhenTold;
        frame->closing.connect([&](TransientFrame* closing) {
            EXPECT_EQ(closing, frame);
            shownWhenTold.push_back(closing->IsShown());
        });
        frame->showWithoutActivation();
        EXPECT_TRUE(frame->IsShown());
        // The window system's close request takes the same way.
        frame->Close();
        EXPECT_EQ(shownWhenTold, std::vector<bool>{true});
        EXPECT_FALSE(frame->IsShown());
        EXPECT_EQ(wxPendingDelete.Member(frame), destroy);
        if (!destroy) {
            frame->showWithoutActivation();
            EXPECT_TRUE(frame->IsShown());
            frame->Destroy();
        }
        wxTheApp->ProcessIdle();
    }
    owner->Destroy();
    wxTheApp->ProcessIdle();
}
