// The state panes as the status bar makes them: their names and fixed sizes
// (measured here in their bold font, as the table of sizes gives them), the
// looks of their normal state, the PC-logging states, the comms state word's
// mapping, the comms pane's blink on the shared animation timer, and the
// panes attached to a source: what they show of it and what their double
// clicks change.
#include "app/status_panes/StatePanes.h"
#include "app/calmodel/HoldMode.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/settings/KeyModeConfig.h"
#include "app/settings/UserSettings.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/status_panes/StatePaneSource.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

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

// Makes status panes as children of a shown frame and checks what they report: look, tool tip,
// size and hold on the shared animation timer. The unattached panes are driven through their
// setters and the free look functions. The attached ones share one FakeSource: a double click goes
// from the pane to the source, whose signal comes back to the pane, and the test then reads the
// look. Signals and timer ticks are emitted by hand, so the checks follow without waiting. The
// frame owns the panes, and TearDown destroys it while the fixture's members still exist.
class StatePanesTest : public ::testing::Test
{
protected:
    // The fixture's members are constructed before this runs, so the graphics scope is already in
    // force when the frame and later the panes are made.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panes");
        frame->Show();
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only schedules its deletion, so the pending calls are
        // run here, before the members that the panes may still use are destroyed.
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    // The width of `text` in the pane's bold font, measured on the frame.
    int boldWidth(const wxWindow* pane, const char* text) const
    {
        // The pane supplies only its font. The text is measured on the frame, so the expected
        // width does not depend on the size the pane gave itself.
        wxClientDC dc(frame);
        dc.SetFont(pane->GetFont());
        return dc.GetTextExtent(text).x;
    }
    // The height comes from the default GUI font, not from a pane's bold font, because the panes
    // take their height from the normal line.
    int lineHeight() const
    {
        wxClientDC dc(frame);
        dc.SetFont(gw::defaultGuiFont());
        return dc.GetTextExtent("Tp").y;
    }

    // Lives from before SetUp until after TearDown, and so spans the whole life of the frame and
    // its panes.
    gw::ProgramGraphicsScope graphics;
    // A plain pointer because wxWidgets windows are deleted through Destroy(), which takes the
    // child panes along; a test must not delete them itself.
    wxFrame* frame = nullptr;
};

TEST_F(StatePanesTest, NamesAndFixedSizes)
{
    struct Case
    {
        // Each lambda returns its own pane type; std::function converts the result to the common
        // base, so that one loop can check them all.
        std::function<StatePane*(wxWindow*)> make;
        const char* name;
        const char* widthText; // null: the freeze pane's line height + 6
    };
    // EEStatePane has no row because its size follows the screen's DPI instead of a text width and
    // the line height; it is checked after the loop.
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
        // With a line height of 16, for example, the freeze pane must be 22 wide and 20 high,
        // while the text panes keep their measured width and are 20 high too.
        const int width = c.widthText ? boldWidth(pane, c.widthText) : line + 6;
        EXPECT_EQ(pane->GetSize(), wxSize(width, line + 4));
        // Equal minimum, maximum and current sizes are what makes the size fixed: a sizer has no
        // room to stretch or shrink the pane.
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
    // Multiplying before dividing keeps the integer arithmetic exact enough: at 150 percent the
    // size is 3600 / 100 = 36 by 2400 / 100 = 24, whereas 150 / 100 first would give a factor of
    // 1.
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
    // None of these panes is attached, so each look has to come from defaults without a source.
    // The freeze pane has no text because it paints a picture; the automatic-storing and EE panes
    // are blank in this state.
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
        // The same two system colours are expected of all eight panes, so a pane that starts with
        // a coloured or highlighted look fails here.
        EXPECT_EQ(look.background, gw::systemColour(15));
        EXPECT_EQ(look.foreground, gw::systemColour(18));
        EXPECT_FALSE(look.highlighted);
    }
    // The indices refer to the rows above: 0 is the extended-limits pane, 1 the freeze pane and 7
    // the EE pane. Reordering the table means changing them as well.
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
    // State 0 comes last to show that the normal colours return after the orange and green ones.
    // States 1 and 0 have the same text, so only their colours tell them apart.
    const Case cases[] = {
        {1, "PC Logging OFF", wxColour(255, 119, 0), *wxWHITE, false},
        {2, "PC Logging ON", wxColour(0, 170, 0), *wxWHITE, true},
        {0, "PC Logging OFF", gw::systemColour(15), gw::systemColour(18), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Works without a source: the state is handed to the pane directly and not read from
        // anywhere.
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
    // Blue occurs in neither the fill nor the text, so a corner the painter left out would keep it
    // and fail the exact comparison with red below.
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    wxFont font = gw::defaultGuiFont();
    paintStateLook(dc, size, {"Hold Max", *wxRED, *wxWHITE, true}, font);
    // The bitmap has to be released from the memory DC before its pixels are read through
    // ConvertToImage().
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(119, 21), wxPoint(0, 21)})
        EXPECT_TRUE(korr::testing::nearColour(wxColour(image.GetRed(corner.x, corner.y),
                                                       image.GetGreen(corner.x, corner.y),
                                                       image.GetBlue(corner.x, corner.y)),
                                              *wxRED, 0));
    // White ink only between the middle columns, none near the ends.
    int left = size.x, right = -1;
    // Red has no green component and white has the full 255, so the green channel separates the
    // text from the fill; the threshold of 200 passes over the darker blended edge pixels. If no
    // ink is found, left stays 120 and right stays -1, which the assertion below catches.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (image.GetGreen(x, y) > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    // The middle of the 120-wide area is 60, so the middle of the ink may lie from 58 to 62. The
    // slack covers integer halving and the uneven space around glyphs.
    EXPECT_LE(std::abs((left + right) / 2 - size.x / 2), 2);
}

TEST(CommsPaneState, StatusWords)
{
    struct Case
    {
        std::uint32_t status;
        int state;
    };
    // Bit 0 decides first: 0x1E has it clear and is state 0 despite its other bits. With it set,
    // bit 4 gives 3 even beside bit 3 (0x19), bit 3 gives 4 even beside bit 1 (0x0B), and bit 1
    // alone gives 2. With none of these the state is 1, as for 0x21, whose bit 5 changes nothing.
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
    // Runs one past the last named state: 5 must give empty texts and no icon name, not read
    // beyond a table.
    for (int state = 0; state <= 5; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(commsPaneText(state).label, labels[state]);
        EXPECT_EQ(commsPaneText(state).toolTip, tips[state]);
        EXPECT_EQ(commsPaneText(state).icon, icons[state]);
    }
    const wxColour green(0, 127, 0);
    // State 0 has no fill colour at all, shown by an invalid wxColour, and takes its text colour
    // from the third argument.
    EXPECT_FALSE(commsPaneColours(0, true, *wxBLUE).fill.IsOk());
    EXPECT_EQ(commsPaneColours(0, true, *wxBLUE).text, *wxBLUE);
    EXPECT_EQ(commsPaneColours(1, true, *wxBLUE).fill, green);
    EXPECT_EQ(commsPaneColours(2, false, *wxBLUE).fill, green);
    // In state 3 the second argument swaps the colours: true gives white on red, false gives red
    // on white. State 4 is filled red with false as well.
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

    // 0x11 has bits 0 and 4 set and maps to state 3, the blinking one. The blink starts in the
    // highlighted phase, so the pane turns red at once and not only after the first interval.
    pane->setCommsStatus(0x11);
    EXPECT_EQ(pane->paneState(), 3);
    ASSERT_TRUE(pane->holdsAnimTimer());
    EXPECT_TRUE(pane->highlightPhase());
    EXPECT_EQ(pane->look().background, *wxRED);
    // Steps are passed in by hand so that the test need not wait: 499 leaves the phase alone and
    // the following 500 turns it over.
    pane->blinkStep(499);
    EXPECT_TRUE(pane->highlightPhase());
    pane->blinkStep(500);
    EXPECT_FALSE(pane->highlightPhase());
    EXPECT_EQ(pane->look().background, *wxWHITE);
    EXPECT_EQ(pane->look().foreground, *wxRED);

    // Reported again: the blink goes on where it was.
    pane->setCommsStatus(0x13);
    // 0x13 differs from 0x11 in bit 1 but is still state 3. A restarted blink would have set the
    // phase back to true.
    EXPECT_TRUE(pane->holdsAnimTimer());
    EXPECT_FALSE(pane->highlightPhase());
    pane->blinkStep(600);
    EXPECT_TRUE(pane->highlightPhase());

    pane->setCommsStatus(0x09);
    EXPECT_EQ(pane->paneState(), 4);
    // Leaving state 3 lets go of the shared timer. The later step of 1000 must then have no
    // effect, and the red of state 4 stays steady.
    EXPECT_FALSE(pane->holdsAnimTimer());
    pane->blinkStep(1000);
    EXPECT_EQ(pane->look().background, *wxRED);

    pane->setCommsStatus(0);
    EXPECT_EQ(pane->paneState(), 0);
    EXPECT_EQ(pane->GetToolTipText(), "Disconnected");

    // A pane that goes while it blinks takes no further ticks.
    pane->setCommsStatus(0x11);
    ASSERT_TRUE(pane->holdsAnimTimer());
    // A child window is deleted at once by Destroy(), so the pane pointer is dead from here on. A
    // connection left on the shared timer would make the next tick call into the deleted pane.
    pane->Destroy();
    gw::AnimTimer::shared()->tick.emit();
}

// A frame's worth of state for the panes: a mediator without a connection,
// its own hold mode and key mode, and flags with their signals.
class FakeSource : public StatePaneSource
{
public:
    EcuMediator* mediator() override { return &theMediator; }
    korr::HoldModeHandler& holdMode() override { return hold; }
    korr::KeyModeConfig& keyMode() override { return keys; }
    bool isFrozen() override { return frozen; }
    void toggleFrozen() override
    {
        // The flag changes before the signal goes out, because a listener may ask isFrozen()
        // during the emission and must get the new value. toggleCoarse() keeps the same order.
        frozen = !frozen;
        frozenSignal.emit();
    }
    // Setting the shortcut field emits nothing by itself; a test has to emit started or shortcuts
    // afterwards for a pane to learn of it.
    korr::String freezeShortcutText() override { return shortcut; }
    const korr::Signal<>& freezeChanged() override { return frozenSignal; }
    const korr::Signal<>& startupFinished() override { return started; }
    const korr::Signal<>& shortcutsChanged() override { return shortcuts; }
    bool isCoarse() override { return coarse; }
    void toggleCoarse() override
    {
        coarse = !coarse;
        coarseSignal.emit();
    }
    const korr::Signal<>& coarseChanged() override { return coarseSignal; }
    // Only the request is recorded. No logging state comes back to the pane, so a test sets that
    // through setState().
    void startPcLogging() override { calls.push_back("start"); }
    void stopPcLogging() override { calls.push_back("stop"); }

    // Members are constructed in this order: host and dialogs must come before theMediator, which
    // is given them, and settings before keys for the same reason. Destruction runs the other way
    // round, so the users go first.
    mediatortest::FakeHost host;
    mediatortest::FakeDialogs dialogs;
    EcuMediator theMediator{host.appServices(), host, host, dialogs};
    korr::HoldModeHandler hold;
    korr::UserSettings settings;
    korr::KeyModeConfig keys{settings};
    bool frozen = false;
    bool coarse = false;
    korr::String shortcut;
    korr::Signal<> frozenSignal, started, shortcuts, coarseSignal;
    std::vector<std::string> calls;
};

class AttachedPanesTest : public StatePanesTest
{
protected:
    // Attaches before returning, so the pane already follows the source when a test first reads
    // it. The frame owns the pane; the returned pointer is only for use within the test.
    template <class Pane>
    Pane* make()
    {
        auto* pane = new Pane(frame);
        pane->attach(source);
        return pane;
    }
    // A left double click as the toolkit delivers it.
    static void doubleClick(wxWindow* pane)
    {
        // The event goes through the pane's event handler, since doubleClickAction() is protected,
        // and so the binding of the click is exercised too. ProcessEvent() is synchronous: the
        // source has changed by the time it returns.
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(click);
    }

    // Destroyed only after TearDown has taken the frame down, so attached panes do not outlive the
    // source they follow.
    FakeSource source;
};

// Each double click changes the source's state, and the pane shows the
// state its source has, however it was changed.
TEST_F(AttachedPanesTest, DoubleClicksStepTheStateTheirPaneShows)
{
    struct Case
    {
        StatePane* pane;
        std::vector<const char*> texts; // before the first click, then after each
    };
    const Case cases[] = {
        {make<HoldStatePane>(), {"Hold OFF", "Hold Min", "Hold Max", "Hold OFF"}},
        {make<CoarseFineStatePane>(), {"Fine", "Coarse", "Fine"}},
        {make<KeyModeStatePane>(), {"Key Mode OFF", "Key Mode ON", "Key Mode OFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane->GetName().ToStdString());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            if (i > 0)
                doubleClick(c.pane);
            const StatePaneLook look = c.pane->look();
            EXPECT_EQ(look.text, c.texts[i]) << i;
            // The first and last texts of a row are the normal state and those between are
            // highlighted. For the hold pane i = 0 and i = 3 are "Hold OFF", while "Hold Min" and
            // "Hold Max" at 1 and 2 are white on red.
            const bool normal = i == 0 || i + 1 == c.texts.size();
            EXPECT_EQ(look.highlighted, !normal) << i;
            EXPECT_EQ(look.background, normal ? gw::systemColour(15) : *wxRED) << i;
        }
    }
    // A change made elsewhere shows too.
    source.hold.setMode(korr::HoldMode::Max);
    // The rows above ended with the hold mode off and the key mode off, so both calls are real
    // changes and the looks cannot be left over from the clicks.
    EXPECT_EQ(cases[0].pane->look().text, "Hold Max");
    source.keys.setEnabled(true);
    EXPECT_EQ(cases[2].pane->look().text, "Key Mode ON");
}

TEST_F(AttachedPanesTest, FreezeFollowsTheFlagAndNamesTheShortcutOnceStarted)
{
    auto* pane = make<FreezeStatePane>();
    EXPECT_EQ(pane->GetToolTipText(), "Freeze OFF.");
    // The user's shortcuts are in force once start-up finished.
    source.shortcut = "F8";
    // The tool tip is composed anew on this signal. The flag is still off, so only the shortcut
    // part is added.
    source.started.emit();
    EXPECT_EQ(pane->GetToolTipText(), "Freeze OFF. Toggle with F8");
    doubleClick(pane);
    EXPECT_TRUE(source.frozen);
    // The pane keeps its own copy of the flag. That it is true shows that the click reached the
    // source and its signal came back.
    EXPECT_TRUE(pane->frozen());
    EXPECT_TRUE(pane->look().highlighted);
    EXPECT_EQ(pane->GetToolTipText(), "Freeze ON. Toggle with F8");
    source.shortcut.clear();
    // With an empty shortcut the whole " Toggle with " part goes, not just the key name.
    source.shortcuts.emit();
    EXPECT_EQ(pane->GetToolTipText(), "Freeze ON.");
    // No click this time: the pane must follow a change that began outside it.
    source.toggleFrozen();
    EXPECT_FALSE(pane->frozen());
    EXPECT_EQ(pane->look().background, gw::systemColour(15));
}

TEST_F(AttachedPanesTest, PcLoggingDoubleClickStartsWhenOffAndStopsOtherwise)
{
    auto* pane = make<PcLoggingStatePane>();
    for (int state : {0, 1, 2}) {
        // Needed before each click because the fake's start and stop leave the pane's state as it
        // was.
        pane->setState(state);
        doubleClick(pane);
    }
    EXPECT_EQ(source.calls, (std::vector<std::string>{"start", "stop", "stop"}));
}

TEST(ExtendedLimitsLook, HighlightedInTheEvenSecondsWhileOn)
{
    struct Case
    {
        bool on;
        int seconds;
        bool highlighted;
    };
    // A day has 86400 seconds, so 86398 and 86399 are its last even and odd second. With the flag
    // off an even second must not highlight either, as the row for 0 shows.
    const Case cases[] = {{true, 0, true},      {true, 1, false},  {true, 86398, true},
                          {true, 86399, false}, {false, 0, false}, {false, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const StatePaneLook look = extendedLimitsLook(c.on, c.seconds);
        EXPECT_EQ(look.text, "EXT");
        EXPECT_EQ(look.highlighted, c.highlighted);
        EXPECT_EQ(look.background, c.highlighted ? *wxRED : gw::systemColour(15));
    }
}

TEST_F(AttachedPanesTest, ExtendedLimitsHoldTheTimerWhileOnAndDropItOnTheTickAfter)
{
    auto* pane = make<ExtendedLimitsPane>();
    EXPECT_FALSE(pane->holdsAnimTimer());
    doubleClick(pane);
    EXPECT_TRUE(source.theMediator.extendedLimits());
    ASSERT_TRUE(pane->holdsAnimTimer());
    // A tick while the flag is on must keep the timer; only a tick that finds the flag off lets it
    // go.
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_TRUE(pane->holdsAnimTimer());

    source.theMediator.setExtendedLimits(false);
    EXPECT_TRUE(pane->holdsAnimTimer()) << "kept until the next tick";
    // Can be checked at any time of day, since the flag is off. The highlight while it is on
    // depends on the clock, so it is left to the test of extendedLimitsLook().
    EXPECT_FALSE(pane->look().highlighted);
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(pane->holdsAnimTimer());

    // Switched on again, and the pane goes while it holds the timer.
    source.theMediator.setExtendedLimits(true);
    // Shows that the timer can be taken again after it was released, and sets up the deletion of a
    // pane that is still connected to the tick.
    ASSERT_TRUE(pane->holdsAnimTimer());
    pane->Destroy();
    gw::AnimTimer::shared()->tick.emit();
}

// Without a connected ECU: the auto-store pane stays blank and neither it
// nor the EE pane start anything.
TEST_F(AttachedPanesTest, AutoStoreAndEEWithoutAConnectedEcu)
{
    auto* autoStore = make<AutoStoreStatePane>();
    auto* ee = make<EEStatePane>();
    doubleClick(autoStore);
    doubleClick(ee);
    EXPECT_EQ(autoStore->look().text, "");
    EXPECT_EQ(autoStore->look().background, gw::systemColour(15));
    // Neither click may have begun a transaction or opened a dialog.
    EXPECT_EQ(source.theMediator.activeTransactionCount(), 0u);
    EXPECT_TRUE(source.dialogs.messages.empty());

    // The checksum error of an ECU holding a calibration lights the EE pane.
    vellora::test::MemoryCalibration image;
    source.theMediator.ecu()->setCalibration(&image);
    const std::int64_t error = 1;
    // The value is passed by pointer, and the pane follows at once: 1 lights it and changes the
    // tool tip, 0 further down restores both.
    source.theMediator.onChecksumStatus(&error);
    EXPECT_EQ(ee->look().text, "EE");
    EXPECT_TRUE(ee->look().highlighted);
    EXPECT_EQ(ee->GetToolTipText(), "EE Checksum Error.\nECU may be busy writing to "
                                    "non-volatile memory.\nDouble click to store changes in ECU.");
    const std::int64_t clear = 0;
    source.theMediator.onChecksumStatus(&clear);
    EXPECT_EQ(ee->look().text, "");
    EXPECT_EQ(ee->GetToolTipText(), "Double click to store changes in ECU.\n");
    // The image is local to this test and is destroyed before the mediator in the fixture, so the
    // ECU must drop its pointer first.
    source.theMediator.ecu()->setCalibration(nullptr);
}

// With the switch in the definition: the pane shows it and its double
// click turns it over (off line, in the calibration); connected, the EE
// pane's double click commits the calibration.
TEST_F(AttachedPanesTest, AutoStoreTogglesItsSwitchAndEECommitsWhenConnected)
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration image{0, 0x1000, &vdf};
    vellora::Option* option = vdf.createOption();
    option->setName("Auto EE wrt");
    option->setDataType(11);
    // The switch occupies the byte at 0x20, the one read back after the double click.
    option->setAddress(0x20, 1);
    vdf.attachCalibration(&image);
    vellora::Ecu* ecu = source.theMediator.ecu();
    ecu->setDefinition(&vdf);
    ecu->setCalibration(&image);
    // Made after the ECU has both definition and calibration, so the first look already finds the
    // switch and reads OFF, not the blank of a missing object.
    auto* autoStore = make<AutoStoreStatePane>();
    auto* ee = make<EEStatePane>();
    EXPECT_EQ(autoStore->look().text, "Auto Store OFF");
    EXPECT_EQ(autoStore->look().background, *wxRED);
    doubleClick(autoStore);
    // The click has written the calibration byte itself, although no connection is open; the
    // pane's text then follows from that byte.
    EXPECT_EQ(image.byteAt(0x20), 1);
    EXPECT_EQ(autoStore->look().text, "Auto Store ON");
    EXPECT_EQ(autoStore->look().background, *wxBLACK);
    EXPECT_EQ(autoStore->look().foreground, *wxWHITE);

    doubleClick(ee);
    EXPECT_TRUE(source.dialogs.messages.empty()) << "off line: nothing to commit";
    auto factory = std::make_shared<mediatortest::FakeCommsFactory>();
    // Opening returns 0 on success. The assertion stops the test otherwise, as the next click
    // could commit nothing.
    ASSERT_EQ(ecu->commsApi().open(&source.theMediator, factory), 0u);
    doubleClick(ee);
    // Exactly one message: the off-line click added none and the connected one started a single
    // commit.
    ASSERT_EQ(source.dialogs.messages.size(), 1u);
    EXPECT_EQ(source.dialogs.messages[0], korr::String("Programming Checksum"));
    // The commit is still under way, so it is aborted before the calibration it works on is taken
    // from the ECU. The links are then cut one by one, because the image and the definition are
    // locals that go before the mediator does.
    source.theMediator.abortActiveTransactions();
    ecu->setCalibration(nullptr);
    ecu->setDefinition(nullptr);
    vdf.attachCalibration(nullptr);
}

} // namespace statepanestest
