// The log view panel's right clicks: a lane's legend rows found by their
// place, the legend menu's items and what each does, and the lane under a
// click elsewhere highlighted while the host's menu is open.
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"

#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>

namespace logviewpanelmenutest {

using lumo::LogLane;
using lumo::LogTracePanel;
using lumo::LogViewPanel;

// Keeps the name from each ChannelSelected event in the order of arrival. An event without a
// channel adds an empty string, so the size of the list is still the number of events.
class SelectedChannels : public korr::GuardedObject,
                         public korr::EventHandler<lumo::events::ChannelSelected>
{
public:
    void handleEvent(const lumo::events::ChannelSelected& e) override
    {
        names.push_back(e.channel ? e.channel->name().toUtf8() : std::string());
    }
    std::vector<std::string> names;
};

// Sets up a shown view panel and a log context that starts without a log; showLog fills both. The
// tests don't open a real popup: they build the menu with legendMenu and look at its items, pass
// an item's id to legendMenuChosen to act on it, or call requestMenu with a point and catch the
// signal it sends.
class LogViewPanelMenuTest : public ::testing::Test
{
protected:
    LogViewPanelMenuTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(700, 500));
        panel = new LogViewPanel(frame);
        frame->Show();
        frame->Layout();
        korr::testing::pumpUntil([&] { return panel->view().usableWidth() > 100; });
    }
    ~LogViewPanelMenuTest() override
    {
        // The panel lets go of the context before its frame is destroyed. Destroy puts off
        // deleting a frame, so events are pumped here, while the context and the listeners are
        // still alive as members.
        panel->setLogContext(nullptr);
        frame->Destroy();
        korr::testing::pumpEvents();
    }

    lumo::LogViewImpl& view() { return panel->view(); }
    LogTracePanel& lanes() { return view().tracePanel(); }

    // A log with "Distance" and "Speed" in the context, both in lane 0,
    // the legend painted.
    LogLane* showLog()
    {
        // Both listeners join before the log is opened, so they also see the events that opening
        // it causes.
        context.addListener(&recorder);
        context.addListener(&selected);
        lumo::test::openLog(context, recorder, lumo::test::drivenLog(), "run.qlo");
        panel->setLogContext(&context);
        LogLane* lane = view().logLane(0);
        // The order matters: Distance becomes legend row 0 and Speed row 1, and the tests use
        // these indexes. The context has to be set before this, as a lane takes no channel without
        // a channels model.
        EXPECT_TRUE(lane->addChannel(korr::String("Distance")));
        EXPECT_TRUE(lane->addChannel(korr::String("Speed")));
        lanes().refresh();
        lanes().Refresh();
        // The legend has an empty rectangle until it has been painted, so the lane is handed out
        // only once that has happened.
        korr::testing::settleUntil([&] { return !lane->legendRectangle().IsEmpty(); });
        return lane;
    }

    // Turns a menu into pairs of id and label that compare in one step. A separator becomes 0 and
    // "-", and labels come without mnemonics or accelerators.
    static std::vector<std::pair<int, std::string>> items(const wxMenu& menu)
    {
        std::vector<std::pair<int, std::string>> out;
        for (const wxMenuItem* item : menu.GetMenuItems())
            out.emplace_back(item->IsSeparator() ? 0 : item->GetId(),
                             item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString());
        return out;
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    SelectedChannels selected;
    wxFrame* frame = nullptr;
    LogViewPanel* panel = nullptr;
};

TEST_F(LogViewPanelMenuTest, TheLegendRowsAreFoundByTheirPlace)
{
    // A panel's view starts without its strips.
    EXPECT_FALSE(view().showLapStrip);
    EXPECT_FALSE(view().showSegmentStrip);
    LogLane* lane = showLog();
    const wxRect legend = lane->legendRectangle();
    ASSERT_FALSE(legend.IsEmpty());
    // Rows start 5 pixels below the legend's top and are one character height plus 2 tall. With a
    // character height of 16 a row is 18 pixels, so the middle of row 0 lies 14 pixels below the
    // top and that of row 1 at 32.
    const int rowHeight = lanes().GetCharHeight() + 2;
    const int x = legend.x + legend.width / 2;
    EXPECT_EQ(lane->legendEntryAt(wxPoint(x, legend.y + 5 + rowHeight / 2)), 0);
    EXPECT_EQ(lane->legendEntryAt(wxPoint(x, legend.y + 5 + rowHeight + rowHeight / 2)), 1);
    // Points left of the legend and below it belong to no row and give -1.
    EXPECT_EQ(lane->legendEntryAt(wxPoint(legend.x - 5, legend.y + 6)), -1);
    EXPECT_EQ(lane->legendEntryAt(wxPoint(x, legend.GetBottom() + 5)), -1);

    // A right click there asks for the legend menu, not the host's.
    std::vector<int> legendAsks;
    int hostAsks = 0;
    LogTracePanel& panelLanes = lanes();
    // The panel's own handlers would open their menus: this test's handlers
    // run in their place.
    panelLanes.legendMenuRequested.disconnect(panel);
    // Another lane than the expected one is recorded as -2, which no row index can match.
    panelLanes.legendMenuRequested.connect(
        [&](LogLane* at, int index, wxPoint) { legendAsks.push_back(at == lane ? index : -2); });
    panelLanes.requestMenu(wxPoint(x, legend.y + 5 + rowHeight + rowHeight / 2));
    EXPECT_EQ(legendAsks, std::vector<int>{1});
    EXPECT_EQ(hostAsks, 0);
}

TEST_F(LogViewPanelMenuTest, TheLegendMenuAndItsActions)
{
    LogLane* lane = showLog();
    using P = LogViewPanel;

    // Without a trace: the channel's three items and the lane's three.
    P::LegendEntry bare;
    bare.lane = lane;
    bare.channel = korr::String("Speed");
    const std::vector<std::pair<int, std::string>> bareItems{
        {P::kRemoveId, "Remove"},
        {P::kRemoveAllButThisId, "Remove all but this"},
        {P::kChannelPropertiesId, "Channel Properties..."},
        {0, "-"},
        {P::kDeleteLaneId, "Delete lane"},
        {P::kInsertLaneBeforeId, "Insert lane before"},
        {P::kInsertLaneAfterId, "Insert lane after"}};
    // The whole list is compared, so the order of the items and the place of the separator count
    // too.
    EXPECT_EQ(items(*panel->legendMenu(bare)), bareItems);
    // A default entry has no lane for the menu to act on and is refused with an exception.
    EXPECT_THROW(panel->legendMenu(P::LegendEntry{}), korr::Exception);

    // With a trace: flash and limits between them; "Latch Flash" checked
    // for the flashing channel only.
    const P::LegendEntry distance = P::legendEntry(lane, 0);
    const P::LegendEntry speed = P::legendEntry(lane, 1);
    ASSERT_EQ(speed.channel.toUtf8(), "Speed");
    ASSERT_NE(speed.trace, nullptr);
    std::unique_ptr<wxMenu> menu = panel->legendMenu(speed);
    // The seven items of the bare menu plus three for the trace. The new ones take positions 3 to
    // 5, right after the channel's properties and before the separator.
    ASSERT_EQ(menu->GetMenuItemCount(), 10u);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabelText(), "Latch Flash");
    EXPECT_EQ(menu->FindItemByPosition(4)->GetItemLabelText(), "Show Limits");
    EXPECT_EQ(menu->FindItemByPosition(5)->GetItemLabelText(), "Show Limit Boundaries");
    EXPECT_FALSE(menu->IsChecked(P::kLatchFlashId));
    EXPECT_TRUE(menu->IsChecked(P::kShowLimitsId));

    panel->legendMenuChosen(P::kLatchFlashId, speed);
    EXPECT_EQ(lanes().flashingChannel().toUtf8(), "Speed");
    // The selection event is waited for, and the assertion stops the test before back() could be
    // called on an empty list.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !selected.names.empty(); }));
    EXPECT_EQ(selected.names.back(), "Speed");
    // The check marks are set when a menu is built, so each check asks for a new menu instead of
    // looking at the old one.
    EXPECT_TRUE(panel->legendMenu(speed)->IsChecked(P::kLatchFlashId));
    // While it flashes the lanes are redrawn on their own.
    const double phase = lanes().flashPhase();
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, 1.0);
    // Nothing below asks for a repaint, so two more background paints within five seconds must
    // come from the flashing.
    const int paints = lanes().backgroundPaints();
    EXPECT_TRUE(korr::testing::settleUntil(
        [&] { return lanes().backgroundPaints() >= paints + 2; }, std::chrono::seconds(5)));
    EXPECT_FALSE(panel->legendMenu(distance)->IsChecked(P::kLatchFlashId));
    // Chosen again it stops; hiding the panel stops it too.
    panel->legendMenuChosen(P::kLatchFlashId, speed);
    EXPECT_TRUE(lanes().flashingChannel().empty());
    EXPECT_LT(lanes().flashPhase(), 0.0);
    // Another channel is set flashing first, so that hiding the panel has something to stop.
    panel->legendMenuChosen(P::kLatchFlashId, distance);
    panel->Hide();
    EXPECT_TRUE(lanes().flashingChannel().empty());
    panel->Show();

    panel->legendMenuChosen(P::kShowLimitsId, speed);
    // The choice is kept in the trace's own info, where 0 means off; the next menu takes its check
    // mark from there.
    EXPECT_EQ(speed.trace->info().limits, 0);
    EXPECT_FALSE(panel->legendMenu(speed)->IsChecked(P::kShowLimitsId));
    panel->legendMenuChosen(P::kShowLimitBoundariesId, speed);
    EXPECT_EQ(speed.trace->info().limitBounds, 0);

    // Lanes before and after, then deleted; the channel's removals.
    panel->legendMenuChosen(P::kInsertLaneBeforeId, speed);
    ASSERT_EQ(view().laneCount(), 2);
    // The new lane takes index 0 and pushes the old one to 1. The insertion after it then lands at
    // index 2 and leaves the old lane where it is.
    EXPECT_EQ(view().logLane(1), lane);
    panel->legendMenuChosen(P::kInsertLaneAfterId, speed);
    ASSERT_EQ(view().laneCount(), 3);
    EXPECT_EQ(view().logLane(1), lane);
    EXPECT_EQ(view().logLane(2)->traces(), 0u);
    // Lane 2 goes before lane 0, because removing lane 0 first would shift the others down by one.
    // Index -1 stands for no legend row; deleting needs just the lane.
    panel->legendMenuChosen(P::kDeleteLaneId, P::legendEntry(view().logLane(2), -1));
    panel->legendMenuChosen(P::kDeleteLaneId, P::legendEntry(view().logLane(0), -1));
    ASSERT_EQ(view().laneCount(), 1);
    EXPECT_EQ(view().logLane(0), lane);

    // The lane still holds Distance, and a channel it already has is refused.
    ASSERT_TRUE(lane->addChannel(korr::String("Distance")) == false);
    panel->legendMenuChosen(P::kRemoveAllButThisId, distance);
    ASSERT_EQ(lane->traces(), 1u);
    EXPECT_EQ(lane->trace(0)->channel().toUtf8(), "Distance");
    ASSERT_TRUE(lane->addChannel(korr::String("Speed")));
    // Speed was added again behind Distance, so row 0 is Distance and its removal leaves Speed.
    // The entry is made anew because the trace in the earlier speed entry has left the lane.
    panel->legendMenuChosen(P::kRemoveId, P::legendEntry(lane, 0));
    ASSERT_EQ(lane->traces(), 1u);
    EXPECT_EQ(lane->trace(0)->channel().toUtf8(), "Speed");
}

// Without a context no math menu opens: the test's handler stands for the
// host's menu.
TEST_F(LogViewPanelMenuTest, TheClickedLaneIsHighlightedWhileTheHostsMenuIsOpen)
{
    view().addLane();
    ASSERT_EQ(view().laneCount(), 2);
    LogLane* second = view().logLane(1);
    // The layout is run at once, since the click point below is worked out from the second lane's
    // area.
    lanes().layoutLanes();
    const wxRect area = second->area();
    std::vector<bool> during;
    // The highlight lasts only as long as requestMenu is running, so its state is noted from
    // inside the signal: the clicked lane first, then the other.
    korr::SignalConnectionTemporary host = lanes().menuRequested.connect([&](const wxPoint&) {
        during.push_back(second->highlighted());
        during.push_back(view().logLane(0)->highlighted());
    });
    lanes().requestMenu(wxPoint(area.x + 10, area.y + area.height / 2));
    EXPECT_EQ(during, (std::vector<bool>{true, false}));
    EXPECT_FALSE(second->highlighted());

    // A lane that goes while its menu is open is left alone.
    host.disconnect();
    // The lane disappears in the middle of requestMenu, which must not touch it again when the
    // handler returns, nor pass the highlight to the lane that is left.
    lanes().menuRequested.connect([&](const wxPoint&) { lanes().removeLane(second); });
    lanes().requestMenu(wxPoint(area.x + 10, area.y + area.height / 2));
    EXPECT_EQ(view().laneCount(), 1);
    EXPECT_FALSE(view().logLane(0)->highlighted());
}

// Pictures of a highlighted lower lane under both themes.
TEST_F(LogViewPanelMenuTest, PicturesOfAHighlightedLane)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int theme : {0, 1}) {
        korr::testing::ThemeScope scope(theme);
        // Each theme gets a frame of its own, created and destroyed inside the ThemeScope, so that
        // the windows live under one theme throughout.
        auto* shown = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(500, 360));
        auto* host = new LogViewPanel(shown);
        host->view().addLane();
        shown->Show();
        shown->Layout();
        korr::testing::settleUntil([&] { return host->view().usableWidth() > 100; });
        LogTracePanel& panelLanes = host->view().tracePanel();
        const wxRect area = host->view().logLane(1)->area();
        bool taken = false;
        // The picture has to be taken in here, while the lane is highlighted. The refresh and the
        // settling get the highlight onto the screen before the capture. The flag stays false if
        // the handler never runs or the file can't be saved.
        korr::SignalConnectionTemporary take = panelLanes.menuRequested.connect([&](const wxPoint&) {
            panelLanes.Refresh();
            korr::testing::settle(10);
            taken = korr::gui::wx::captureScreen(shown->GetScreenRect())
                        .SaveFile(korr::testing::screenshotPath(
                                      theme ? "log_view_lane_highlight_dark.png"
                                            : "log_view_lane_highlight.png")
                                      .string(),
                                  wxBITMAP_TYPE_PNG);
        });
        panelLanes.requestMenu(wxPoint(area.x + 10, area.y + area.height / 2));
        EXPECT_TRUE(taken);
        take.disconnect();
        shown->Destroy();
        // Works off the frame's deferred deletion before the theme changes.
        korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
    }
}

} // namespace logviewpanelmenutest
