// The text buttons and their makers, the label's wrap and re-wrap, the check
// box's toggle signal; when the label paints itself.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class LabelsAndButtons : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "labels"); }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(LabelsAndButtons, MakersGiveTheStandardIdsAndLabels)
{
    Button* ok = makeOkButton(frame);
    Button* labelled = makeLabelledOkButton(frame, "&Save");
    Button* cancel = makeCancelButton(frame);
    EXPECT_EQ(ok->GetId(), wxID_OK);
    EXPECT_EQ(ok->GetLabel(), "&Ok");
    EXPECT_EQ(labelled->GetId(), wxID_OK);
    EXPECT_EQ(labelled->GetLabel(), "&Save");
    EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
    EXPECT_EQ(cancel->GetLabel(), "&Cancel");
    int clicks = 0;
    cancel->clicked.connect([&] { ++clicks; });
    wxCommandEvent event(wxEVT_BUTTON, wxID_CANCEL);
    event.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(clicks, 1);
}

TEST_F(LabelsAndButtons, WrapStartsFromTheTextGivenLast)
{
    auto* label = new Label(frame, "one two three four five six seven eight nine ten");
    const int wide = label->GetBestSize().x;
    label->Wrap(wide / 3);
    EXPECT_TRUE(label->GetLabel().Contains("\n"));
    EXPECT_EQ(label->text(), String("one two three four five six seven eight nine ten"));
    // A wider wrap starts again from the unwrapped text.
    label->Wrap(wide * 2);
    EXPECT_FALSE(label->GetLabel().Contains("\n"));
    // A new text keeps the wrap width.
    label->Wrap(wide / 3);
    label->SetLabel("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    EXPECT_TRUE(label->GetLabel().Contains("\n"));
    EXPECT_EQ(label->text(), String("alpha beta gamma delta epsilon zeta eta theta iota kappa"));

    // Auto wrap follows the size.
    label->setAutoWrap(true);
    label->SetSize(wide * 2, 100);
    EXPECT_EQ(label->wrapWidth(), wide * 2);
}

// The minimum size a control takes at creation is that of its first font
// and text: a larger font or a new wrap must not leave the label cut off.
TEST_F(LabelsAndButtons, MinimumSizeFollowsFontAndWrap)
{
    auto* label = new Label(frame, "Export the log?");
    const int before = label->GetMinSize().x;
    wxFont font = label->GetFont();
    font.SetPointSize(font.GetPointSize() * 2);
    label->SetFont(font);
    EXPECT_GT(label->GetMinSize().x, before);
    EXPECT_EQ(label->GetMinSize(), label->GetBestSize());
    label->Wrap(400);
    EXPECT_EQ(label->GetMinSize(), label->GetBestSize());
}

TEST_F(LabelsAndButtons, PaintsItselfOnlyWhenToldOrInACustomTheme)
{
    auto* label = new Label(frame, "&Label");
    label->SetSize(80, 20);
    // The native look: the paint event goes on to the control's own painting.
    EXPECT_FALSE(label->paintsItself());
    // (The GUI library makes paint events itself only; its class factory
    // makes one for the test.)
    std::unique_ptr<wxPaintEvent> paint(
        static_cast<wxPaintEvent*>(wxCreateDynamicObject("wxPaintEvent")));
    ASSERT_TRUE(paint);
    paint->SetEventObject(label);
    paint->SetId(label->GetId());
    label->ProcessWindowEvent(*paint);
    EXPECT_TRUE(paint->GetSkipped());

    {
        ProgramGraphicsScope graphics;
        graphics.graphics().themeMode = 2;
        EXPECT_TRUE(label->paintsItself());
    }
    EXPECT_FALSE(label->paintsItself());
    label->setOwnerDraw(true);
    EXPECT_TRUE(label->paintsItself());

    // Its own drawing: the text without the mnemonic, in the foreground
    // colour, or in the grey-text colour while disabled.
    // The darkest pixel drawn on white.
    auto inkOf = [&] {
        wxBitmap bitmap(label->GetClientSize());
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        label->render(dc);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        wxColour ink(255, 255, 255);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) <
                    ink.Red() + ink.Green() + ink.Blue())
                    ink = wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        return ink;
    };
    label->SetForegroundColour(wxColour(200, 0, 0));
    const wxColour enabled = inkOf();
    EXPECT_GT(enabled.Red() - enabled.Green(), 100);
    label->Disable();
    const wxColour disabled = inkOf();
    const wxColour grey = systemColour(17);
    EXPECT_LT(disabled.Red() + disabled.Green() + disabled.Blue(), 3 * 255);
    EXPECT_NEAR(disabled.Red() - disabled.Green(), grey.Red() - grey.Green(), 40);
}
