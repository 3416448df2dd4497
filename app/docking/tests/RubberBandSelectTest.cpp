// The rubber band: the rectangle it reports whatever the drag's direction,
// clipped to its window; a click without a drag; the band frame's life and
// shape; a handler without a window.
#include "app/docking/RubberBandSelect.h"
#include "app/docking/model/testsupport/DockRectPrinting.h"

#include "app/docking/RubberHintFrame.h"
#include "gui/widgets/DragEventHandler.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

using namespace txcore;

namespace {

class RubberBandSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "band", wxPoint(30, 40), wxSize(500, 400));
        // A frame's only child fills it: the band's window sits on a holder.
        auto* holder = new wxPanel(frame);
        panel = new wxPanel(holder, wxID_ANY, wxPoint(50, 30), wxSize(300, 200));
        frame->Show();
        wxYield();
        wxTheApp->SetTopWindow(frame);
        band.setWindow(panel);
        band.rectChanged.connect([this](const DockRect& r) { rects.push_back(r); });
        band.finished.connect([this] { ++finished; });
        band.clicked.connect([this](const korr::gui::wx::DragInfo&) { ++clicks; });
    }
    void TearDown() override
    {
        korr::gui::wx::DragEventHandler::instance().end(true);
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // A mouse event at a point of the panel, sent where the drag tracking
    // listens (the top window).
    void send(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(frame->ScreenToClient(panel->ClientToScreen(wxPoint(x, y))));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // Presses at `from`, moves through `path` and releases at the last point.
    // The drag starts with the first motion, which draws nothing yet.
    void drag(wxPoint from, const std::vector<wxPoint>& path)
    {
        band.start(1, panel->ClientToScreen(from));
        if (!path.empty())
            send(wxEVT_MOTION, from.x, from.y);
        for (const wxPoint& p : path)
            send(wxEVT_MOTION, p.x, p.y);
        const wxPoint last = path.empty() ? from : path.back();
        send(wxEVT_LEFT_UP, last.x, last.y);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    RubberBandSelect band;
    std::vector<DockRect> rects;
    int finished = 0;
    int clicks = 0;
};

TEST_F(RubberBandSelectTest, ReportsTheSpannedRectangleClippedToTheWindow)
{
    struct Case
    {
        const char* name;
        wxPoint from, to;
        DockRect expected;
    };
    for (const Case& c : {
             Case{"up and left", {100, 100}, {40, 60}, {40, 60, 61, 41}},
             Case{"down and right", {40, 60}, {100, 100}, {40, 60, 61, 41}},
             Case{"beyond the window", {250, 150}, {400, 300}, {250, 150, 50, 50}},
             Case{"beyond the origin", {20, 30}, {-40, -40}, {0, 0, 21, 31}},
         }) {
        SCOPED_TRACE(c.name);
        rects.clear();
        finished = 0;
        drag(c.from, {c.to});
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects.back(), c.expected);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(band.bandFrame(), nullptr);
    }
}

TEST_F(RubberBandSelectTest, TheBandFrameLivesForTheDragAndTakesTheBandAsShape)
{
    band.start(1, panel->ClientToScreen(wxPoint(10, 10)));
    // Nothing yet: the band starts with the first motion.
    EXPECT_EQ(band.bandFrame(), nullptr);
    send(wxEVT_MOTION, 10, 10);
    ASSERT_TRUE(band.bandFrame());
    EXPECT_FALSE(band.bandFrame()->IsShown());
    send(wxEVT_MOTION, 60, 40);
    wxWeakRef<RubberHintFrame> hint = band.bandFrame();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetName(), "RubberHintFrame");
    EXPECT_EQ(hint->GetParent(), panel);
    EXPECT_EQ(hint->GetScreenPosition(), panel->ClientToScreen(wxPoint(0, 0)));
    EXPECT_EQ(hint->GetSize(), panel->GetClientSize());
    EXPECT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->band(), (DockRect{10, 10, 51, 31}));
    send(wxEVT_MOTION, 80, 90);
    EXPECT_EQ(hint->band(), (DockRect{10, 10, 71, 81}));
    EXPECT_EQ(rects.size(), 2u);
    send(wxEVT_LEFT_UP, 80, 90);
    EXPECT_EQ(band.bandFrame(), nullptr);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(hint);

    // A cancelled band (Escape, a lost capture) ends as a released one: the
    // selection it made stays.
    finished = 0;
    band.start(1, panel->ClientToScreen(wxPoint(10, 10)));
    send(wxEVT_MOTION, 10, 10);
    send(wxEVT_MOTION, 60, 40);
    ASSERT_TRUE(band.bandFrame());
    korr::gui::wx::DragEventHandler::instance().end(true);
    EXPECT_EQ(band.bandFrame(), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST_F(RubberBandSelectTest, AClickWithoutMovementIsAClickOnly)
{
    drag({70, 80}, {});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(finished, 0);
}

TEST_F(RubberBandSelectTest, WithoutAWindowNothingIsDrawnOrReported)
{
    band.setWindow(nullptr);
    drag({10, 10}, {{60, 60}});
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(band.onDragEnd(false, nullptr));

    // A window destroyed meanwhile counts as none.
    auto* other = new wxPanel(frame, wxID_ANY);
    band.setWindow(other);
    other->Destroy();
    EXPECT_EQ(band.window(), nullptr);
}

TEST_F(RubberBandSelectTest, DestroyedDuringItsDragItEndsTheDrag)
{
    auto transient = std::make_unique<RubberBandSelect>(panel);
    transient->start(1, panel->ClientToScreen(wxPoint(10, 10)));
    send(wxEVT_MOTION, 10, 10);
    wxWeakRef<RubberHintFrame> hint = transient->bandFrame();
    ASSERT_TRUE(hint);
    transient.reset();
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(hint);
}

} // namespace
