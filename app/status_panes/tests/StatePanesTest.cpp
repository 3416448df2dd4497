// The state panes as the status bar makes them: their names and fixed sizes
// (measured here in their bold font, as the table of sizes gives them), the
// looks of their normal state, the PC-logging states, the comms state word's
// mapping and the comms pane's blink on the shared animation timer.
#include "app/status_panes/StatePanes.h"
#include "app/status_panes/CommsStatePane.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/ScreenMetrics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <functional>
#include <memory>

namespace statepanestest {

using namespace txcore;
namespace gw = korr::gui::wx;

class StatePanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panes");
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    // The width of `text` in the pane's bold font, measured on the frame.
    int boldWidth(const wxWindow* pane, const char* text) const
    {
        wxClientDC dc(frame);
        dc.SetFont(pane->GetFont());
        return dc.GetTextExtent(text).x;
    }
    int lineHeight() const
    {
        wxClientDC dc(frame);
        dc.SetFont(gw::defaultGuiFont());
        return dc.GetTextExtent("Tp").y;
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(StatePanesTest, NamesAndFixedSizes)
{
    struct Case
    {
        std::function<StatePane*(wxWindow*)> make;
        const char* name;
        const char* widthText; // null: the freeze pane's line height + 6
    };
    const Case cases[] = {
        {[](wxWindow* p) { return new ExtendedLimitsPane(p); }, "ExtendedLimitsPane", "_EXT_"},
        {[](wxWindow* p) { return new FreezeStatePane(p); }, "FreezeStatePane", nullptr},
        {[](wxWindow* p) { return new HoldStatePane(p); }, "HoldStatePane", "012345678901"},
        {[](wxWindow* p) { return new CoarseFineStatePane(p); }, "CoarseFineStatePane",
         "012345678"},
        {[](wxWindow* p) { return new KeyModeStatePane(p); }, "KeyModeStatePane",
         "012345678901234"},
        {[](wxWindow* p) { return new PcLoggingStatePane(p); }, "PcLoggingStatePane",
         "012345678901234"},
        {[](wxWindow* p) { return new AutoStoreStatePane(p); }, "AutoStoreStatePane",
         "012345678901234"},
        {[](wxWindow* p) { return new CommsStatePane(p); }, "CommsStatePane", "012345678901234567"},
    };
    const int line = lineHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatePane* pane = c.make(frame);
        EXPECT_EQ(pane->GetName(), c.name);
        EXPECT_EQ(pane->GetFont().GetNumericWeight(), 700);
        const int width = c.widthText ? boldWidth(pane, c.widthText) : line + 6;
        EXPECT_EQ(pane->GetSize(), wxSize(width, line + 4));
        EXPECT_EQ(pane->GetMinSize(), pane->GetSize());
        EXPECT_EQ(pane->GetMaxSize(), pane->GetSize());
        // Bold text wider than the normal one: the measure took the bold font.
        if (c.widthText) {
            wxClientDC dc(frame);
            dc.SetFont(gw::defaultGuiFont());
            EXPECT_GT(width, dc.GetTextExtent(c.widthText).x);
        }
    }
    auto* ee = new EEStatePane(frame);
    EXPECT_EQ(ee->GetName(), "EEStatePane");
    EXPECT_EQ(ee->GetFont().GetPointSize(), 8);
    EXPECT_EQ(ee->GetFont().GetNumericWeight(), 700);
    const int scale = gw::screenDpiPercent();
    EXPECT_EQ(ee->GetSize(), wxSize(24 * scale / 100, 16 * scale / 100));
    EXPECT_EQ(ee->GetMaxSize(), ee->GetSize());
}

TEST_F(StatePanesTest, NormalStateLooks)
{
    struct Case
    {
        StatePane* pane;
        const char* text;
    };
    const Case cases[] = {
        {new ExtendedLimitsPane(frame), "EXT"},
        {new FreezeStatePane(frame), ""},
        {new HoldStatePane(frame), "Hold OFF"},
        {new CoarseFineStatePane(frame), "Fine"},
        {new KeyModeStatePane(frame), "Key Mode OFF"},
        {new PcLoggingStatePane(frame), "PC Logging OFF"},
        {new AutoStoreStatePane(frame), ""},
        {new EEStatePane(frame), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane->GetName().ToStdString());
        const StatePaneLook look = c.pane->look();
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.background, gw::systemColour(15));
        EXPECT_EQ(look.foreground, gw::systemColour(18));
        EXPECT_FALSE(look.highlighted);
    }
    EXPECT_EQ(cases[0].pane->GetToolTipText(),
              "Extended Limits Mode.  Enable to edit values outside of defined range");
    EXPECT_EQ(cases[1].pane->GetToolTipText(), "Freeze OFF.");
    EXPECT_EQ(cases[7].pane->GetToolTipText(), "Double click to store changes in ECU.\n");
}

TEST_F(StatePanesTest, PcLoggingStates)
{
    auto* pane = new PcLoggingStatePane(frame);
    struct Case
    {
        int state;
        const char* text;
        wxColour background;
        wxColour foreground;
        bool bold;
    };
    const Case cases[] = {
        {1, "PC Logging OFF", wxColour(255, 119, 0), *wxWHITE, false},
        {2, "PC Logging ON", wxColour(0, 170, 0), *wxWHITE, true},
        {0, "PC Logging OFF", gw::systemColour(15), gw::systemColour(18), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        pane->setState(c.state);
        EXPECT_EQ(pane->state(), c.state);
        const StatePaneLook look = pane->look();
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.foreground, c.foreground);
        EXPECT_EQ(look.highlighted, c.bold);
    }
}

// The painter fills the whole area without an outline and centres the text.
TEST_F(StatePanesTest, PainterFillsAndCentresTheText)
{
    const wxSize size(120, 22);
    wxBitmap bitmap(size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    wxFont font = gw::defaultGuiFont();
    paintStateLook(dc, size, {"Hold Max", *wxRED, *wxWHITE, true}, font);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(119, 21), wxPoint(0, 21)})
        EXPECT_TRUE(korr::testing::nearColour(wxColour(image.GetRed(corner.x, corner.y),
                                                       image.GetGreen(corner.x, corner.y),
                                                       image.GetBlue(corner.x, corner.y)),
                                              *wxRED, 0));
    // White ink only between the middle columns, none near the ends.
    int left = size.x, right = -1;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (image.GetGreen(x, y) > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    EXPECT_LE(std::abs((left + right) / 2 - size.x / 2), 2);
}

TEST(CommsPaneState, StatusWords)
{
    struct Case
    {
        std::uint32_t status;
        int state;
    };
    const Case cases[] = {
        {0x00, 0}, {0x1E, 0}, {0x01, 1}, {0x03, 2}, {0x09, 4},
        {0x0B, 4}, {0x11, 3}, {0x19, 3}, {0x1F, 3}, {0x21, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(commsPaneState(c.status), c.state);
    }
    const char* labels[] = {"Disconnected", "Connecting", "Online", "Offline", "Errors", ""};
    const char* tips[] = {"Disconnected", "Establishing connection",           "Online",
                          "Offline",      "Online, experiencing comms errors", ""};
    const char* icons[] = {"disconnect.png", "search.png",  "connect.png",
                           "error.png",      "warning.png", ""};
    for (int state = 0; state <= 5; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(commsPaneText(state).label, labels[state]);
        EXPECT_EQ(commsPaneText(state).toolTip, tips[state]);
        EXPECT_EQ(commsPaneText(state).icon, icons[state]);
    }
    const wxColour green(0, 127, 0);
    EXPECT_FALSE(commsPaneColours(0, true, *wxBLUE).fill.IsOk());
    EXPECT_EQ(commsPaneColours(0, true, *wxBLUE).text, *wxBLUE);
    EXPECT_EQ(commsPaneColours(1, true, *wxBLUE).fill, green);
    EXPECT_EQ(commsPaneColours(2, false, *wxBLUE).fill, green);
    EXPECT_EQ(commsPaneColours(3, true, *wxBLUE).fill, *wxRED);
    EXPECT_EQ(commsPaneColours(3, true, *wxBLUE).text, *wxWHITE);
    EXPECT_EQ(commsPaneColours(3, false, *wxBLUE).fill, *wxWHITE);
    EXPECT_EQ(commsPaneColours(3, false, *wxBLUE).text, *wxRED);
    EXPECT_EQ(commsPaneColours(4, false, *wxBLUE).fill, *wxRED);
    EXPECT_EQ(commsPaneColours(5, false, *wxBLUE).fill, green);
}

TEST_F(StatePanesTest, CommsPaneFollowsTheStatusAndBlinksOffline)
{
    auto* pane = new CommsStatePane(frame);
    EXPECT_EQ(pane->paneState(), 0);
    EXPECT_EQ(pane->GetToolTipText(), "Disconnected");
    EXPECT_FALSE(pane->holdsAnimTimer());

    pane->setCommsStatus(0x03);
    EXPECT_EQ(pane->paneState(), 2);
    EXPECT_EQ(pane->look().text, "Online");
    EXPECT_EQ(pane->GetToolTipText(), "Online");
    EXPECT_FALSE(pane->holdsAnimTimer());

    pane->setCommsStatus(0x11);
    EXPECT_EQ(pane->paneState(), 3);
    ASSERT_TRUE(pane->holdsAnimTimer());
    EXPECT_TRUE(pane->highlightPhase());
    EXPECT_EQ(pane->look().background, *wxRED);
    pane->blinkStep(499);
    EXPECT_TRUE(pane->highlightPhase());
    pane->blinkStep(500);
    EXPECT_FALSE(pane->highlightPhase());
    EXPECT_EQ(pane->look().background, *wxWHITE);
    EXPECT_EQ(pane->look().foreground, *wxRED);

    // Reported again: the blink goes on where it was.
    pane->setCommsStatus(0x13);
    EXPECT_TRUE(pane->holdsAnimTimer());
    EXPECT_FALSE(pane->highlightPhase());
    pane->blinkStep(600);
    EXPECT_TRUE(pane->highlightPhase());

    pane->setCommsStatus(0x09);
    EXPECT_EQ(pane->paneState(), 4);
    EXPECT_FALSE(pane->holdsAnimTimer());
    pane->blinkStep(1000);
    EXPECT_EQ(pane->look().background, *wxRED);

    pane->setCommsStatus(0);
    EXPECT_EQ(pane->paneState(), 0);
    EXPECT_EQ(pane->GetToolTipText(), "Disconnected");

    // A pane that goes while it blinks takes no further ticks.
    pane->setCommsStatus(0x11);
    ASSERT_TRUE(pane->holdsAnimTimer());
    pane->Destroy();
    gw::AnimTimer::shared()->tick.emit();
}

} // namespace statepanestest
