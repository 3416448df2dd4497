/*
 * Binds help data to a button on a frame that is never shown, then reads the tooltip, the label
 * and the id back from the window. Ids are bound both from data in hand and by lookup in the
 * table, with null windows and an unknown id as edge cases.
 */
#include "gui/widgets/HelpIdWindow.h"

#include "core/runtime/help/HelpId.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

using namespace korr;

namespace {

class HelpIdWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "help");
        button = new wxButton(frame, wxID_ANY, "Old label");
    }
    // Takes the button along, as the frame's child.
    void TearDown() override { frame->Destroy(); }

    static String tipOf(wxWindow* window)
    {
        // A window without a tooltip gives null, which is read here as an empty text.
        wxToolTip* tip = window->GetToolTip();
        return tip ? String(tip->GetTip()) : String();
    }

    wxFrame* frame = nullptr;
    wxButton* button = nullptr;
};

} // namespace

TEST_F(HelpIdWindowTest, BoundWindowShowsTheTextsAndAnswersItsId)
{
    HelpIdData data;
    data.id = "HelpIdWindowTest/run";
    data.tip = "Starts the run";
    data.title = "Run";
    AssignHelpId(data, button);
    // The binding must keep the id it was given, not refer to the caller's data.
    data.id = "changed after binding";
    EXPECT_EQ(helpIdOf(button), "HelpIdWindowTest/run");
    EXPECT_EQ(tipOf(button), "Starts the run");
    EXPECT_EQ(String(button->GetLabel()), "Run");

    // An empty title keeps the label; the latest binding answers.
    HelpIdData untitled;
    untitled.id = "HelpIdWindowTest/other";
    AssignHelpId(untitled, button);
    EXPECT_EQ(String(button->GetLabel()), "Run");
    EXPECT_EQ(helpIdOf(button), "HelpIdWindowTest/other");
    EXPECT_EQ(getHelpId(button), "HelpIdWindowTest/other");

    // The question does not travel to the parent.
    EXPECT_EQ(helpIdOf(frame), "");
    // A null window is accepted: nothing is bound, and asking it gives an empty id.
    AssignHelpId(data, nullptr);
    EXPECT_EQ(helpIdOf(nullptr), "");
}

TEST_F(HelpIdWindowTest, AssignByIdUsesTheTable)
{
    HelpIdData& entry = defineHelpId("HelpIdWindowTest/table");
    // defineHelpId() returns a reference to the entry in the table, so a tip set afterwards is
    // found by the lookup.
    entry.tip = "From the table";
    assignHelpId("HelpIdWindowTest/table", button);
    EXPECT_EQ(helpIdOf(button), "HelpIdWindowTest/table");
    EXPECT_EQ(tipOf(button), "From the table");

    EXPECT_THROW(assignHelpId("HelpIdWindowTest/unknown", button), HelpIdNotFoundException);
    // With no window to bind, even an unknown id does not throw.
    EXPECT_NO_THROW(assignHelpId("HelpIdWindowTest/unknown", nullptr));
}
