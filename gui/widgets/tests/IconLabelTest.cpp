/*
 * Sends left presses straight to the windows that make up an IconLabel, its text, its image and
 * the panel around them, and counts the clicked signal. It also checks that colours set on the
 * panel reach both children, and that a slot may destroy the label during the signal.
 */
#include "gui/widgets/IconLabel.h"

#include "gui/graphics/Icon.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace korr::gui::wx;

namespace {

TEST(IconLabel, APressAnywhereEmitsOnceAndStillReachesTheChild)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icon label");
    auto* label = new IconLabel(frame, Icon(), "Settings");
    EXPECT_EQ(label->GetName(), "korrpanel");
    EXPECT_EQ(label->label()->GetParent(), label);
    int clicks = 0;
    int pressesOnText = 0;
    label->clicked.connect([&] { ++clicks; });
    label->label()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        // A handler that does not skip ends the processing of the press, and handlers bound
        // earlier would miss it.
        event.Skip();
        ++pressesOnText;
    });
    // Mouse events do not travel from a child to its parent, so a press on the text or the image
    // has to be caught there.
    for (wxWindow* target :
         {static_cast<wxWindow*>(label->label()), static_cast<wxWindow*>(label->image()),
          static_cast<wxWindow*>(label)}) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(target);
        const bool handled = target->GetEventHandler()->ProcessEvent(press);
        // Fails if some handler used the press up without skipping it.
        EXPECT_FALSE(handled && !press.GetSkipped());
    }
    // One click for each of the three windows; a press reported by both child and panel would give
    // more.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(pressesOnText, 1);

    EXPECT_TRUE(label->SetBackgroundColour(wxColour(10, 20, 30)));
    EXPECT_EQ(label->label()->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(label->image()->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_TRUE(label->SetForegroundColour(wxColour(200, 0, 0)));
    EXPECT_EQ(label->label()->GetForegroundColour(), wxColour(200, 0, 0));
    frame->Destroy();
    korr::testing::pumpEvents();
}

// A clicked slot may destroy the label, whichever of its windows was pressed.
TEST(IconLabel, AClickedSlotMayDestroyTheLabel)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icon label");
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        auto* label = new IconLabel(frame, Icon(), "Settings");
        // Destroying a child window deletes it at once, so the code that emitted the signal
        // returns into an object that no longer exists and must not touch it.
        label->clicked.connect([label] { label->Destroy(); });
        wxWindow* const parts[] = {label->label(), label->image(), label};
        wxWindow* target = parts[part];
        // Becomes null when the label is deleted, so the check below does not need the dangling
        // pointer.
        const wxWeakRef<IconLabel> alive(label);
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(press);
        EXPECT_FALSE(alive);
    }
    frame->Destroy();
    korr::testing::pumpEvents();
}

} // namespace
