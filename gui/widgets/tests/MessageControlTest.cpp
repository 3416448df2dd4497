/*
 * Puts a MessageControl into a wxFrame that is never shown and checks when its image counts as
 * visible, which text it reports and that a background colour reads back. Each test builds its own
 * frame with the control as a child, changes the control through its setters, and ends with
 * Destroy() and a round of event pumping.
 */
#include "gui/widgets/MessageControl.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/sizer.h>

using namespace korr::gui::wx;

namespace {

Icon squareIcon()
{
    return Icon::fromBitmap(wxBitmap(16, 16, 32));
}

TEST(MessageControl, ShowsTheIconOnlyWhenThereIsOneAndWrapsItsText)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "message control");
    // Not deleted here: a wx parent window deletes its children, so destroying the frame is
    // enough.
    auto* notice = new MessageControl(frame);
    EXPECT_EQ(notice->GetName(), "MessageControl");
    EXPECT_TRUE(notice->text().empty());
    // The sizer looks at the image's own show flag, so the answer does not depend on the frame
    // being on screen.
    EXPECT_FALSE(notice->GetSizer()->IsShown(notice->image()));

    notice->setIcon(squareIcon());
    EXPECT_TRUE(notice->GetSizer()->IsShown(notice->image()));
    EXPECT_FALSE(notice->icon().isEmpty());
    notice->setIcon(Icon());
    EXPECT_FALSE(notice->GetSizer()->IsShown(notice->image()));

    const korr::String text = "Fuel Map is not available for Unknown";
    notice->setText(text);
    EXPECT_EQ(notice->text(), text);
    // Narrower than the text: the label wraps it onto more lines and keeps
    // the unwrapped text.
    frame->SetClientSize(400, 300);
    notice->SetSize(60, 300);
    // The explicit Layout() wraps the label now, without waiting for a size event. A minimum
    // height above one character height then means more than one line.
    notice->Layout();
    const int lineHeight = notice->label()->GetCharHeight();
    EXPECT_GT(notice->label()->GetMinSize().y, lineHeight);
    EXPECT_EQ(notice->text(), text);
    // Destroy() only queues a top-level window for deletion, so events are pumped afterwards.
    frame->Destroy();
    korr::testing::pumpEvents();
}

TEST(MessageControl, TakesItsIconAndTextAtConstructionAndASmartBackground)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "message control");
    auto* notice = new MessageControl(frame, squareIcon(), "Not here");
    EXPECT_TRUE(notice->GetSizer()->IsShown(notice->image()));
    EXPECT_EQ(notice->label()->text(), "Not here");
    EXPECT_EQ(notice->image()->GetParent(), notice);
    notice->setBackgroundSmartColour(SmartColour(12));
    EXPECT_EQ(notice->backgroundSmartColour(), SmartColour(12));
    frame->Destroy();
    korr::testing::pumpEvents();
}

} // namespace
