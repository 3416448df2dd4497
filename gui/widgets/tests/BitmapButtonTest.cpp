// The bitmap button and the bitmap toggle button as windows: where clicks
// go, the icons per state (and what an empty one leaves), the state cycle of
// the toggle button and the hover look it makes for a state without one.
#include "gui/widgets/BitmapButton.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/BitmapToggleButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/tests/TestIcons.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class BitmapButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bitmap buttons");
        frame->SetSize(300, 200);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // A click as the mouse makes it: press and release inside.
    static void click(ButtonBase* button)
    {
        button->SetSize(40, 40);
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(5, 5));
            event.SetEventObject(button);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            button->ProcessWindowEvent(event);
        }
    }

    static unsigned char red(const wxBitmap& bitmap, int x = 8, int y = 8)
    {
        return bitmap.ConvertToImage().GetRed(x, y);
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(BitmapButtonTest, IsAToolkitButtonOnTheButtonFace)
{
    auto* button = new BitmapButton(frame, test::squareIcon(10));
    EXPECT_EQ(wxDynamicCast(button, ButtonBase), button);
    EXPECT_EQ(dynamic_cast<Button*>(static_cast<ButtonBase*>(button)), nullptr);
    EXPECT_EQ(button->GetName(), "button");
    EXPECT_EQ(button->GetBackgroundColour(), systemColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(button->GetForegroundColour(), systemColour(wxSYS_COLOUR_BTNTEXT));
    ASSERT_TRUE(button->GetBitmapLabel().IsOk());
    EXPECT_EQ(red(button->GetBitmapLabel()), 10);
    EXPECT_TRUE(button->GetLabel().empty());
}

TEST_F(BitmapButtonTest, ClickedListenerKeepsTheCommandFromTheParent)
{
    int parentSaw = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++parentSaw; });
    for (bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle" : "plain");
        parentSaw = 0;
        BitmapButton* button =
            toggle ? new BitmapToggleButton(frame) : new BitmapButton(frame, test::squareIcon(10));
        click(button);
        EXPECT_EQ(parentSaw, 1);

        int slotSaw = 0;
        button->clicked.connect([&] { ++slotSaw; });
        click(button);
        EXPECT_EQ(slotSaw, 1);
        EXPECT_EQ(parentSaw, 1);
    }
}

TEST_F(BitmapButtonTest, StateIconsAndWhatAnEmptyOneLeaves)
{
    auto* button = new BitmapButton(frame, test::squareIcon(10));
    button->setHoverIcon(test::squareIcon(20));
    button->setDisabledIcon(test::squareIcon(30));
    EXPECT_EQ(red(button->GetBitmapCurrent()), 20);
    EXPECT_EQ(red(button->GetBitmapDisabled()), 30);

    // An empty hover icon keeps the images (an invalid bitmap would drop
    // them all); updateBitmaps takes every set icon again.
    button->setHoverIcon(Icon());
    ASSERT_TRUE(button->GetBitmapLabel().IsOk());
    EXPECT_EQ(red(button->GetBitmapCurrent()), 20);
    button->SetBitmapLabel(test::squareIcon(99).bundle());
    button->SetBitmapDisabled(test::squareIcon(98).bundle());
    button->updateBitmaps();
    EXPECT_EQ(red(button->GetBitmapLabel()), 10);
    EXPECT_EQ(red(button->GetBitmapDisabled()), 30);
    EXPECT_EQ(button->bitmapPosition(), int(wxLEFT));
}

TEST_F(BitmapButtonTest, ToggleStatesStepAroundAndEmitTheirValues)
{
    auto* button = new BitmapToggleButton(frame);
    EXPECT_TRUE(button->isBorderless());
    EXPECT_EQ(button->value(), -1);
    EXPECT_FALSE(button->GetBitmapLabel().IsOk());

    std::vector<int> emitted;
    button->stateChanged.connect([&](int value) { emitted.push_back(value); });
    // Without states a click changes nothing and emits nothing.
    click(button);
    EXPECT_TRUE(emitted.empty());

    button->addState(0, test::squareIcon(10), Icon(), test::squareIcon(11));
    button->addState(1, test::squareIcon(20), test::squareIcon(21));
    button->addState(2, test::squareIcon(30));
    EXPECT_EQ(button->value(), 0);
    EXPECT_EQ(red(button->GetBitmapLabel()), 10);
    EXPECT_EQ(red(button->GetBitmapPressed()), 11);

    for (int i = 0; i < 3; ++i)
        click(button);
    EXPECT_EQ(emitted, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(button->currentIndex(), 0u);

    click(button);
    EXPECT_EQ(red(button->GetBitmapLabel()), 20);
    EXPECT_EQ(red(button->GetBitmapCurrent()), 21);
    // The state before had a pressed icon, this one has none: its own
    // normal icon is shown pressed.
    EXPECT_FALSE(button->GetBitmapPressed().IsOk());

    // By value: no signal; an unknown value changes nothing.
    emitted.clear();
    button->setStateByValue(2);
    EXPECT_EQ(button->value(), 2);
    EXPECT_EQ(red(button->GetBitmapLabel()), 30);
    button->setStateByValue(7);
    EXPECT_EQ(button->value(), 2);
    EXPECT_EQ(red(button->GetBitmapLabel()), 30);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(BitmapButtonTest, DefaultHoverIconIsTheIconOverAFramedFace)
{
    auto* button = new BitmapToggleButton(frame);
    // A 16 x 16 icon, transparent but for its red centre, so that the face
    // shows around it.
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 200, 0, 0);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.SetAlpha(x, y, x >= 6 && x < 10 && y >= 6 && y < 10 ? 255 : 0);
    button->addState(5, Icon::fromBitmap(wxBitmap(image)));
    ASSERT_EQ(button->stateCount(), 1u);
    const BitmapToggleButton::Item* state = button->state(0);
    ASSERT_NE(state, nullptr);
    ASSERT_FALSE(state->hoverIcon.isEmpty());

    const wxImage hover = button->GetBitmapCurrent().ConvertToImage();
    ASSERT_TRUE(hover.IsOk());
    const auto at = [&hover](int x, int y) {
        return wxColour(hover.GetRed(x, y), hover.GetGreen(x, y), hover.GetBlue(x, y));
    };
    // The icon over the face, the frame one pixel wide at the edge.
    EXPECT_EQ(at(8, 8), wxColour(200, 0, 0));
    EXPECT_EQ(at(3, 8), wxColour("#E2E5EE"));
    EXPECT_EQ(at(1, 8), wxColour("#E2E5EE"));
    const int last = hover.GetWidth() - 1;
    EXPECT_EQ(at(0, 8), wxColour("#335EA8"));
    EXPECT_EQ(at(last, 8), wxColour("#335EA8"));
    EXPECT_EQ(at(8, 0), wxColour("#335EA8"));
    // The given hover icon is kept.
    button->addState(6, test::squareIcon(40), test::squareIcon(41));
    EXPECT_EQ(red(button->state(1)->hoverIcon.bitmap(100)), 41);
}
