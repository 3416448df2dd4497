#include "gui/widgets/CheckBox.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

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

    // From the third state SetValue leaves it for either of the other two.
    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        box->Set3StateValue(wxCHK_UNDETERMINED);
        seen.clear();
        box->SetValue(value);
        EXPECT_EQ(box->Get3StateValue(), value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        EXPECT_EQ(box->GetValue(), value);
        EXPECT_EQ(seen, (Seen{value ? "changed:1" : "changed:0"}));
    }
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

// Clicks through the display: the native box takes the new state itself (in
// GTK's cycle of three states) before the toolkit hears of it.
TEST_F(CheckBoxTest, RealClicksCycleThreeStatesAndTheThirdLooksUndetermined)
{
    auto* box = new CheckBox(frame, "Remember", wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    box->changed.connect([this](bool on) { seen.push_back(on ? "changed:1" : "changed:0"); });
    box->toggled.connect([this](bool on) { seen.push_back(on ? "toggled:1" : "toggled:0"); });
    frame->SetClientSize(200, 60);
    box->SetSize(10, 10, 150, 30);
    // Away from where test windows usually open (the corner and the centre):
    // on a shared display another program's window could take the clicks.
    frame->Move(1000, 850);
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return box->IsShownOnScreen(); },
                                           std::chrono::seconds(5), korr::testing::Round::Yield));
    // The mark sits at the box's left end.
    const wxRect rect = box->GetScreenRect();
    const wxRect mark(rect.x, rect.y, std::min(rect.height, rect.width), rect.height);
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    };
    // The mark once the box has drawn its state: two reads in a row agree.
    auto shot = [&] {
        wxImage last;
        wxImage image;
        korr::testing::settleUntil(
            [&] {
                last = image;
                image = captureScreen(mark);
                return same(last, image);
            },
            std::chrono::seconds(5), korr::testing::Round::Yield);
        return image;
    };
    const wxImage unchecked = shot();

    // The pointer is over the box once the box heard it enter.
    bool entered = false;
    box->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& event) {
        entered = true;
        event.Skip();
    });
    wxUIActionSimulator simulator;
    const wxPoint centre = rect.GetPosition() + wxPoint(rect.height / 2, rect.height / 2);
    ASSERT_TRUE(korr::testing::settleUntil(
        [&] {
            simulator.MouseMove(centre + wxPoint(entered ? 0 : 1, 0));
            simulator.MouseMove(centre);
            return entered;
        },
        std::chrono::seconds(5), korr::testing::Round::Yield));
    struct Step
    {
        wxCheckBoxState state;
        Seen expected;
    };
    const Step steps[] = {
        {wxCHK_CHECKED, {"changed:1", "toggled:1"}},
        {wxCHK_UNDETERMINED, {"changed:0", "toggled:0"}},
        {wxCHK_UNCHECKED, {"changed:0", "toggled:0"}},
    };
    wxImage checked;
    wxImage undetermined;
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.state));
        seen.clear();
        simulator.MouseClick();
        ASSERT_TRUE(korr::testing::settleUntil([&] { return seen.size() >= 2; },
                                               std::chrono::seconds(5),
                                               korr::testing::Round::Yield));
        EXPECT_EQ(box->Get3StateValue(), step.state);
        EXPECT_EQ(seen, step.expected);
        if (step.state == wxCHK_CHECKED)
            checked = shot();
        else if (step.state == wxCHK_UNDETERMINED)
            undetermined = shot();
    }
    ASSERT_TRUE(unchecked.IsOk() && checked.IsOk() && undetermined.IsOk());
    EXPECT_FALSE(same(unchecked, checked));
    EXPECT_FALSE(same(undetermined, checked));
    EXPECT_FALSE(same(undetermined, unchecked));
}

} // namespace
