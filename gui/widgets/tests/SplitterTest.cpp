#include "gui/widgets/Splitter.h"

#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/widgets/SplitterHint.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/SplitterSash.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr::gui::wx;
using korr::String;

namespace {

struct FrameScope
{
    FrameScope()
        : frame(new wxFrame(nullptr, wxID_ANY, "splitter", wxPoint(0, 0), wxSize(600, 400)))
    {
        // A second child keeps the frame from stretching the first over it.
        new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
        frame->Show();
    }
    ~FrameScope()
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
};

void mouse(wxWindow* window, wxEventType type, wxPoint at)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// A SplitterLayout on its own panel, laid out over a given rectangle.
struct LayoutFixture
{
    LayoutFixture()
    {
        panel = new wxPanel(scope.frame);
        first = new wxPanel(panel);
        second = new wxPanel(panel);
        layout = new SplitterLayout(panel);
        panel->SetSizer(layout);
        // The tests give the sizer its rectangle.
        panel->SetAutoLayout(false);
        layout->sash()->setSideBySide(true);
        layout->sizesChanged.connect([this] { ++changes; });
    }
    FrameScope scope;
    wxPanel* panel;
    wxPanel* first;
    wxPanel* second;
    SplitterLayout* layout;
    int changes = 0;
};

TEST(SplitterLayout, DividesItsRectangleAndKeepsAFixedPane)
{
    LayoutFixture f;
    f.layout->split(f.first, f.second, true);
    ASSERT_EQ(f.layout->sizing().sashThickness, 5) << "the tests assume 96 DPI";
    f.layout->SetDimension(wxPoint(0, 0), wxSize(1000, 400));
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 497, 400));
    EXPECT_EQ(f.layout->sash()->GetRect(), wxRect(497, 0, 5, 400));
    EXPECT_EQ(f.second->GetRect(), wxRect(502, 0, 498, 400));
    EXPECT_TRUE(f.layout->sash()->IsShown());
    EXPECT_EQ(f.layout->sash()->position(), 497);

    // The state restored through the settings fixes the first pane; a wider
    // rectangle then only grows the second.
    korr::MemorySettings settings;
    settings.setValue("view/split", String("300,-1"));
    auto setting = f.layout->stateSetting("view/split");
    setting->load(settings);
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 300, 400));
    f.layout->SetDimension(wxPoint(0, 0), wxSize(1200, 400));
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 300, 400));
    EXPECT_EQ(f.second->GetRect(), wxRect(305, 0, 895, 400));
    EXPECT_EQ(setting->current().toString(), String("300,-1"));

    // Texts that change nothing.
    for (const char* text : {"", "-1,-1"}) {
        f.layout->setState(String(text));
        EXPECT_EQ(f.layout->stateText(), String("300,-1"));
    }
    EXPECT_EQ(f.changes, 1);
    f.layout->setPaneSizes(200, -1);
    f.layout->setPaneSizes(200, -1);
    EXPECT_EQ(f.changes, 2);
}

TEST(SplitterLayout, OneItemFillsTheRectangleAndGivesTheMinimum)
{
    LayoutFixture f;
    f.first->SetMinSize(wxSize(120, 50));
    f.second->SetMinSize(wxSize(80, 70));
    f.layout->split(f.first, f.second, false);
    EXPECT_EQ(f.layout->CalcMin(), wxSize(120, 125));
    f.layout->split(f.first, static_cast<wxWindow*>(nullptr), false);
    EXPECT_EQ(f.layout->CalcMin(), wxSize(120, 50));
    EXPECT_FALSE(f.layout->sash()->IsShown());
    f.layout->SetDimension(wxPoint(10, 20), wxSize(300, 200));
    EXPECT_EQ(f.first->GetRect(), wxRect(10, 20, 300, 200));
}

TEST(SplitterLayout, ASizerSplitAgainIsKept)
{
    LayoutFixture f;
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(f.first, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(f.second, 1, wxEXPAND);
    f.layout->split(left, right, true);
    f.layout->SetDimension(wxPoint(0, 0), wxSize(405, 100));
    EXPECT_EQ(f.second->GetRect(), wxRect(205, 0, 200, 100));
    // The right-hand sizer goes (with its item), the left-hand one stays.
    f.layout->split(left, static_cast<wxSizer*>(nullptr), true);
    f.layout->SetDimension(wxPoint(0, 0), wxSize(300, 100));
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 300, 100));
    f.layout->split(f.second, left);
    EXPECT_EQ(f.layout->secondItem()->GetSizer(), left);
}

TEST(SplitterLayout, APaneWindowDestroyedLeavesTheOtherToFillTheRectangle)
{
    LayoutFixture f;
    f.layout->split(f.first, f.second, true);
    f.layout->SetDimension(wxPoint(0, 0), wxSize(405, 100));
    f.first->Destroy();
    EXPECT_EQ(f.layout->firstItem(), nullptr);
    EXPECT_FALSE(f.layout->sash()->IsShown());
    f.layout->SetDimension(wxPoint(0, 0), wxSize(300, 100));
    EXPECT_EQ(f.second->GetRect(), wxRect(0, 0, 300, 100));
}

TEST(SplitterSash, ADragEmitsEachMoveAndOneReleaseAndMovesThePanesAtTheEnd)
{
    LayoutFixture f;
    f.layout->split(f.first, f.second, true);
    f.layout->SetDimension(wxPoint(0, 0), wxSize(600, 300));
    SplitterSash* sash = f.layout->sash();
    ASSERT_EQ(sash->position(), 297);
    std::vector<int> moves;
    int releases = 0;
    sash->dragged.connect([&](int& p) { moves.push_back(p); });
    sash->released.connect([&] { ++releases; });

    mouse(sash, wxEVT_LEFT_DOWN, wxPoint(2, 10));
    ASSERT_TRUE(sash->dragging());
    ASSERT_NE(sash->hint(), nullptr);
    EXPECT_EQ(sash->hint()->GetName(), "SplitterHint");
    EXPECT_TRUE(sash->hint()->HasFlag(wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT));
    EXPECT_FALSE(sash->hint()->AcceptsFocus());
    mouse(sash, wxEVT_MOTION, wxPoint(12, 10));
    mouse(sash, wxEVT_MOTION, wxPoint(5000, 10));
    // Clamped by the splitter: the second pane keeps its minimum.
    EXPECT_EQ(sash->position(), 600 - 5 - 24);
    EXPECT_EQ(f.first->GetSize().x, 297) << "the panes wait for the release";
    mouse(sash, wxEVT_LEFT_UP, wxPoint(5000, 10));
    EXPECT_FALSE(sash->dragging());
    EXPECT_EQ(sash->hint(), nullptr);
    EXPECT_EQ(releases, 1);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(f.first->GetSize().x, 571);
    EXPECT_EQ(f.layout->stateText(), String("571,24"));

    // A release without a press, and motion without a capture, do nothing.
    mouse(sash, wxEVT_MOTION, wxPoint(0, 10));
    mouse(sash, wxEVT_LEFT_UP, wxPoint(0, 10));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(moves.size(), 2u);

    // A drag ended by the loss of the capture is released once too.
    mouse(sash, wxEVT_LEFT_DOWN, wxPoint(2, 10));
    mouse(sash, wxEVT_MOTION, wxPoint(-98, 10));
    // As the windowing system does: the capture is gone, then the event.
    sash->ReleaseMouse();
    wxMouseCaptureLostEvent lost(sash->GetId());
    lost.SetEventObject(sash);
    sash->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(sash->dragging());
    EXPECT_EQ(sash->hint(), nullptr);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(f.first->GetSize().x, 471);
    korr::testing::pumpEvents();
}

struct SplitterFixture
{
    SplitterFixture()
    {
        splitter = new Splitter(scope.frame);
        first = new wxPanel(scope.frame);
        second = new wxPanel(scope.frame);
    }
    FrameScope scope;
    Splitter* splitter;
    wxPanel* first;
    wxPanel* second;
};

TEST(Splitter, PlacesNothingBeforeItsFirstSizeEventThenSplitsAndZooms)
{
    SplitterFixture f;
    f.first->SetSize(1, 2, 3, 4);
    f.splitter->setWindows(f.first, f.second, false);
    EXPECT_EQ(f.first->GetParent(), f.splitter);
    EXPECT_EQ(f.first->GetRect(), wxRect(1, 2, 3, 4));
    EXPECT_TRUE(f.splitter->isSplit());

    f.splitter->SetSize(0, 0, 400, 305);
    korr::testing::pumpUntil([&] { return f.first->GetSize() != wxSize(3, 4); });
    const wxSize client = f.splitter->GetClientSize();
    ASSERT_EQ(client, wxSize(400, 305));
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 400, 150));
    EXPECT_EQ(f.second->GetRect(), wxRect(0, 155, 400, 150));

    int resized = 0;
    f.second->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        event.Skip();
        if (event.GetEventObject() == f.splitter)
            ++resized;
    });
    f.splitter->zoomPane(f.second);
    EXPECT_FALSE(f.splitter->isSplit());
    EXPECT_FALSE(f.first->IsShown());
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.second->GetRect(), wxRect(0, 0, 400, 305));
    f.splitter->zoomPane(new wxPanel(f.splitter));
    EXPECT_EQ(f.splitter->zoomedWindow(), f.second);

    f.splitter->unzoom();
    EXPECT_TRUE(f.splitter->isSplit());
    EXPECT_TRUE(f.first->IsShown());
    EXPECT_TRUE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.second->GetRect(), wxRect(0, 155, 400, 150));

    f.splitter->hidePane(f.second);
    EXPECT_EQ(f.splitter->zoomedWindow(), f.first);
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 400, 305));

    // The panes hear of a new size once more on a later turn of the loop.
    f.splitter->unzoom();
    f.splitter->SetSize(0, 0, 400, 205);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return resized > 0; }));
    EXPECT_EQ(resized, 1);
}

TEST(Splitter, APaneDestroyedLeavesTheOtherToFillTheSplitter)
{
    struct Case
    {
        const char* name;
        bool destroyFirst;
        bool zoomDestroyed;
    };
    for (const Case& c : {Case{"first pane", true, false}, Case{"zoomed second pane", false, true}}) {
        SCOPED_TRACE(c.name);
        SplitterFixture f;
        f.splitter->setWindows(f.first, f.second, false);
        f.splitter->SetSize(0, 0, 400, 305);
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return f.first->GetSize().y == 150; }));
        wxPanel* gone = c.destroyFirst ? f.first : f.second;
        wxPanel* kept = c.destroyFirst ? f.second : f.first;
        if (c.zoomDestroyed)
            f.splitter->zoomPane(gone);
        gone->Destroy();
        EXPECT_EQ(c.destroyFirst ? f.splitter->firstWindow() : f.splitter->secondWindow(),
                  nullptr);
        EXPECT_EQ(f.splitter->zoomedWindow(), nullptr);
        EXPECT_FALSE(f.splitter->sash()->IsShown());
        EXPECT_TRUE(kept->IsShown());
        EXPECT_EQ(kept->GetRect(), wxRect(0, 0, 400, 305));
        f.splitter->SetSize(0, 0, 300, 200);
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] { return kept->GetRect() == wxRect(0, 0, 300, 200); }));
    }
}

TEST(Splitter, TheStateAndTheBestSizeFollowTheMode)
{
    SplitterFixture f;
    f.first->SetMinSize(wxSize(50, 30));
    f.second->SetMinSize(wxSize(60, 40));
    f.splitter->setWindows(f.first, f.second, true);
    EXPECT_EQ(f.splitter->GetMinSize(), wxSize(115, 40));
    int changes = 0;
    f.splitter->sizesChanged.connect([&] { ++changes; });
    f.splitter->setState("250,-1");
    f.splitter->setState("250,-1");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.splitter->stateText(), String("250,-1"));
    auto setting = f.splitter->stateSetting("s");
    EXPECT_EQ(setting->current().toString(), String("250,-1"));
    f.splitter->SetBackgroundColour(wxColour(1, 2, 3));
    EXPECT_EQ(f.splitter->sash()->GetBackgroundColour(), wxColour(1, 2, 3));
    f.splitter->setWindows(f.first, nullptr, true);
    EXPECT_EQ(f.splitter->GetMinSize(), wxSize(50, 30));
    EXPECT_FALSE(f.splitter->sash()->IsShown());
}

} // namespace
