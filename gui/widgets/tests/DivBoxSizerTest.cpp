#include "gui/widgets/DivBoxSizer.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Label.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr::gui::wx;

TEST(DivBoxSizerTest, HeadingThenAGapThenTheItems)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "section", wxDefaultPosition, wxSize(300, 200));
    auto* sizer = new DivBoxSizer(frame, "Options");
    frame->SetSizer(sizer);
    ASSERT_EQ(sizer->GetItemCount(), 2u);
    EXPECT_EQ(sizer->GetOrientation(), wxVERTICAL);
    wxSizerItem* heading = sizer->GetItem(std::size_t(0));
    EXPECT_EQ(heading->GetWindow(), sizer->heading());
    EXPECT_EQ(sizer->heading()->GetLabel(), "Options");
    EXPECT_TRUE(heading->GetFlag() & wxEXPAND);
    EXPECT_EQ(heading->GetProportion(), 0);
    EXPECT_EQ(heading->GetBorder(), 0);
    wxSizerItem* gap = sizer->GetItem(std::size_t(1));
    ASSERT_TRUE(gap->IsSpacer());
    EXPECT_EQ(gap->GetSize().y, defaultBorder());

    // Without further items the heading and the gap still take their room;
    // an item follows them.
    auto* item = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(50, 20));
    sizer->Add(item);
    frame->Layout();
    EXPECT_EQ(item->GetPosition().y,
              sizer->heading()->GetPosition().y + sizer->heading()->GetSize().y + defaultBorder());
    frame->Destroy();
}
