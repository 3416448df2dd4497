#include "gui/widgets/Panel.h"

#include "core/foundation/base/GuardedObject.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

using namespace korr::gui::wx;

namespace {

TEST(PanelTest, FollowsTheSystemColoursAndIsGuarded)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* panel = new Panel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    EXPECT_EQ(panel->GetName(), "korrpanel");
    EXPECT_TRUE(panel->HasFlag(wxBORDER_SIMPLE));
    EXPECT_EQ(panel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(panel->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

    // A colour change puts the followed colours back.
    panel->SetBackgroundColour(*wxRED);
    static_cast<IColourObserver*>(panel)->colourChanged();
    EXPECT_EQ(panel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    korr::GuardedPtr<Panel> guard(panel);
    EXPECT_TRUE(guard.isValid());
    delete panel;
    EXPECT_FALSE(guard.isValid());
    frame->Destroy();
}

} // namespace
