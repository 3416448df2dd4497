#include "gui/widgets/CheckBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

using namespace korr::gui::wx;

namespace {

// Stands in for the user: the native box takes the state as a click gives it
// (without passing through the toolkit's setters), then the click event.
class ClickableCheckBox : public CheckBox
{
public:
    using CheckBox::CheckBox;
    void click(wxCheckBoxState next)
    {
        wxCheckBox::DoSet3StateValue(next);
        wxCommandEvent event(wxEVT_CHECKBOX, GetId());
        event.SetEventObject(this);
        event.SetInt(next);
        ProcessWindowEvent(event);
    }
};

using Seen = std::vector<std::string>;

class CheckBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "check boxes"); }
    void TearDown() override { frame->Destroy(); }

    ClickableCheckBox* make(long style = 0)
    {
        auto* box = new ClickableCheckBox(frame, "Remember", style);
        box->changed.connect([this](bool on) { seen.push_back(on ? "changed:1" : "changed:0"); });
        box->toggled.connect([this](bool on) { seen.push_back(on ? "toggled:1" : "toggled:0"); });
        return box;
    }

    wxFrame* frame = nullptr;
    Seen seen;
};

TEST_F(CheckBoxTest, AClickReportsTheChangeAndThenTheToggle)
{
    ClickableCheckBox* box = make();
    EXPECT_EQ(box->GetName(), "check");
    box->click(wxCHK_CHECKED);
    EXPECT_EQ(seen, (Seen{"changed:1", "toggled:1"}));
    seen.clear();
    box->click(wxCHK_UNCHECKED);
    EXPECT_EQ(seen, (Seen{"changed:0", "toggled:0"}));
}

TEST_F(CheckBoxTest, CodeReportsEachRealChangeOnce)
{
    ClickableCheckBox* box = make(wxCHK_3STATE);
    struct Step
    {
        wxCheckBoxState state;
        Seen expected;
    };
    const Step steps[] = {
        {wxCHK_CHECKED, {"changed:1"}},
        {wxCHK_CHECKED, {}},
        // Checked to the third state, and from unchecked straight into it:
        // one change each, although GTK passes through "checked" on the way.
        {wxCHK_UNDETERMINED, {"changed:0"}},
        {wxCHK_UNDETERMINED, {}},
        {wxCHK_UNCHECKED, {"changed:0"}},
        {wxCHK_UNDETERMINED, {"changed:0"}},
        {wxCHK_CHECKED, {"changed:1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.state));
        seen.clear();
        box->Set3StateValue(step.state);
        EXPECT_EQ(box->Get3StateValue(), step.state);
        EXPECT_EQ(seen, step.expected);
    }
    seen.clear();
    box->SetValue(true);
    box->SetValue(false);
    box->SetValue(false);
    EXPECT_EQ(seen, (Seen{"changed:0"}));
}

TEST_F(CheckBoxTest, TheUserCyclesIntoTheThirdState)
{
    ClickableCheckBox* box = make(wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    box->SetValue(true);
    seen.clear();
    box->click(wxCHK_UNDETERMINED);
    EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(seen, (Seen{"changed:0", "toggled:0"}));
}

} // namespace
