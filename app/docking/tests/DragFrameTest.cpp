// The drag frame: its size scaled to the parent and widened for a long
// title, the inactive caption without buttons that it shows, its opacity.
#include "app/docking/DragFrame.h"

#include "app/docking/DockCaption.h"
#include "app/docking/DockCaptionLayout.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DragInfo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include <wx/sizer.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace txcore;

namespace {

// Makes real drag frames under a shown parent frame, or under no window at all, and reads back
// their size, style flags, parent and content. The first tests build a frame and look at it
// directly; the last one hands frames to dock areas through a drag source and follows their
// lifetime. Destroying a frame only queues its deletion, so the test that asks whether a frame is
// gone runs idle processing first.
class DragFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "area", wxPoint(30, 40), wxSize(500, 400));
        parent->Show();
        // Pending events are run so that the window system has placed the frame before a test
        // compares screen positions.
        wxYield();
    }
    void TearDown() override
    {
        parent->Destroy();
        // Top-level windows are deleted in idle time; without this pass the frame would live on
        // into the next test.
        wxTheApp->ProcessIdle();
    }

    wxFrame* parent = nullptr;
};

TEST_F(DragFrameTest, AShortTitleGetsTheScaledSizeAndALongOneAWiderFrame)
{
    const wxSize scaled = korr::gui::wx::scaleByDpi(parent, 150, 24);
    struct Case
    {
        korr::String title;
        bool wider;
    };
    const Case cases[] = {
        {"Log", false},
        {"Measurements of the second lambda probe, bank two, after the catalyst", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.ToStdString());
        DragFrame* frame = createDragFrame(parent, c.title, korr::gui::wx::Icon());
        EXPECT_EQ(frame->GetName(), "DragFrame");
        EXPECT_TRUE(frame->GetTitle().empty());
        EXPECT_EQ(frame->GetPosition(), parent->GetScreenPosition());
        EXPECT_TRUE(frame->HasFlag(wxFRAME_TOOL_WINDOW));
        EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
        EXPECT_TRUE(frame->HasFlag(wxFRAME_NO_TASKBAR));
        EXPECT_EQ(DragFrame::opacity(), 191);

        auto* caption = dynamic_cast<DockCaption*>(frame->content());
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetParent(), frame);
        EXPECT_EQ(caption->title(), c.title);
        EXPECT_TRUE(caption->IsShown());
        EXPECT_EQ(caption->owner(), nullptr);
        EXPECT_FALSE(caption->isActive());
        EXPECT_TRUE(caption->visibleButtons().empty());
        const int titleWidth = caption->GetTextExtent(c.title).x;
        // The width is the larger of the scaled 150 and the title's extent plus 4. At a scale of 1
        // a title 300 wide would give 304, while a short one stays at 150. The height does not
        // depend on the title.
        EXPECT_EQ(caption->GetMinSize(), wxSize(std::max(scaled.x, titleWidth + 4), scaled.y));
        EXPECT_EQ(frame->GetBackgroundColour(), DockCaption::palette().inactiveBackground);
        // The caption spans the frame; below a caption of fixed height the
        // frame shows the same background.
        EXPECT_EQ(caption->GetSize().x, frame->GetClientSize().x);
        EXPECT_LE(caption->GetSize().y, frame->GetClientSize().y);
        if (c.wider) {
            EXPECT_GT(frame->GetSize().x, scaled.x);
            EXPECT_GE(frame->GetSize().x, titleWidth + 4);
        } else {
            EXPECT_EQ(frame->GetSize(), scaled);
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(DragFrameTest, SetContentFillsTheFrameWithTheWindow)
{
    auto* frame = new DragFrame(parent);
    // The window starts hidden under another parent, so the checks below show that setContent both
    // moves it and shows it. No minimum size is set on it: the frame takes its minimum from the 80
    // x 30 size.
    auto* other = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(80, 30));
    other->Hide();
    frame->setContent(other);
    EXPECT_EQ(frame->content(), other);
    EXPECT_EQ(other->GetParent(), frame);
    EXPECT_TRUE(other->IsShown());
    EXPECT_EQ(frame->GetMinSize(), wxSize(80, 30));
    EXPECT_EQ(frame->GetSizer()->GetItemCount(), 1u);
    frame->Destroy();
}

// An area shown by a window of the test's frame.
class FrameDockArea : public WindowlessDockArea
{
public:
    explicit FrameDockArea(wxWindow* window) : window_(window) {}
    wxWindow* areaWindow() override { return window_; }

private:
    // Not owned; the fixture's frame outlives the area.
    wxWindow* window_;
};

TEST_F(DragFrameTest, OnAnAreaTheFrameFloatsOnTheAreasWindowOrOnNothing)
{
    FrameDockArea area(parent);
    DragFrame* frame = createDragFrameOnArea(area, "Trace", korr::gui::wx::Icon());
    EXPECT_EQ(frame->GetParent(), parent);
    EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    frame->Destroy();

    // Without a window the frame has no parent, and the float flag has to go as well, because
    // wxWidgets expects a parent wherever that flag is set.
    WindowlessDockArea windowless;
    frame = createDragFrameOnArea(windowless, "Trace", korr::gui::wx::Icon());
    EXPECT_EQ(frame->GetParent(), nullptr);
    EXPECT_FALSE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_NE(frame->content(), nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// A windowless area's frame has no parent to take it along: the area that
// started the drag takes it when it goes, and a new drag never leaves an
// older frame behind.
TEST_F(DragFrameTest, TheFrameOfADragGoesWithTheAreaThatShowsIt)
{
    korr::gui::wx::DragInfo info;
    info.position = wxPoint(100, 100);
    txcore::testing::OfferingSource source;
    info.source = &source;
    // Turns null when the window is really deleted, so the test can tell a frame that was let go
    // from one that is gone.
    wxWeakRef<wxWindow> shown;
    {
        WindowlessDockArea area;
        source.frame = createDragFrameOnArea(area, "Trace", korr::gui::wx::Icon());
        shown = source.frame;
        area.onDragStart(&info);
        EXPECT_EQ(DockArea::dragFrame(), shown.get());
    }
    // The area's destructor has already cleared the shared drag frame; the window itself may still
    // wait for the idle pass below.
    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(shown.get());

    auto first = std::make_unique<WindowlessDockArea>();
    WindowlessDockArea other;
    source.frame = createDragFrameOnArea(*first, "First", korr::gui::wx::Icon());
    shown = source.frame;
    first->onDragStart(&info);
    // The first drag is not ended here. It is the start of the second drag that has to replace the
    // shared frame and destroy the older one.
    source.frame = createDragFrameOnArea(other, "Second", korr::gui::wx::Icon());
    wxWeakRef<wxWindow> second = source.frame;
    other.onDragStart(&info);
    EXPECT_EQ(DockArea::dragFrame(), second.get());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(shown.get());
    // The first area going does not take the second drag's frame.
    first.reset();
    EXPECT_EQ(DockArea::dragFrame(), second.get());
    // The running drag belongs to this area, so its end takes the frame away, unlike the
    // destruction of the first area above.
    other.onDragEnd(true, &info);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(second.get());
}

} // namespace
