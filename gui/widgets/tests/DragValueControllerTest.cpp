#include "gui/widgets/DragValueController.h"

#include "gui/widgets/Buddyable.h"
#include "gui/widgets/IntEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <cfloat>
#include <cstdint>
#include <vector>

using namespace korr::gui::wx;

namespace {

// A window whose value a drag drives; remembers what it was given.
class FakeBuddy : public wxWindow, public Buddyable
{
public:
    explicit FakeBuddy(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}

    double buddyValue() const override { return value; }
    void setBuddyValue(double v) override
    {
        value = v;
        ++sets;
    }
    BuddyRange buddyRange() const override { return range; }

    double value = 0;
    int sets = 0;
    BuddyRange range{-100, 100, 1};
};

// A value side that is no window.
class LooseBuddy : public Buddyable
{
public:
    double buddyValue() const override { return 0; }
    void setBuddyValue(double) override {}
    BuddyRange buddyRange() const override { return {}; }
};

class DragValueControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxDefaultPosition, wxSize(200, 200));
        handle = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
        buddy = new FakeBuddy(frame);
        frame->Show();
        controller = new DragValueController(handle, true);
        started = DragValueController::dragStarted().connect([this] { ++starts; });
        ended = DragValueController::dragEnded().connect([this] { ++ends; });
    }
    void TearDown() override
    {
        started.disconnect();
        ended.disconnect();
        delete controller;
        frame->Destroy();
    }

    void send(wxEventType type, int y, bool shift = false, bool control = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(20, y));
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.SetEventObject(handle);
        if (type != wxEVT_LEFT_UP)
            event.SetLeftDown(true);
        handle->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxWindow* handle = nullptr;
    FakeBuddy* buddy = nullptr;
    DragValueController* controller = nullptr;
    korr::SignalConnectionTemporary started;
    korr::SignalConnectionTemporary ended;
    int starts = 0;
    int ends = 0;
};

TEST_F(DragValueControllerTest, TargetMustBeBuddyable)
{
    EXPECT_FALSE(controller->setTarget(frame));
    EXPECT_EQ(controller->target(), nullptr);
    EXPECT_TRUE(controller->attachBuddy(buddy));
    EXPECT_EQ(controller->target(), buddy);
    EXPECT_FALSE(controller->setTarget(nullptr));
    EXPECT_EQ(controller->target(), nullptr);
}

TEST_F(DragValueControllerTest, VerticalMovementStepsTheValueWithinItsRange)
{
    ASSERT_TRUE(controller->setTarget(buddy));
    buddy->range = {-100, 100, 2};

    send(wxEVT_LEFT_DOWN, 20);
    EXPECT_TRUE(controller->isDragging());
    EXPECT_EQ(starts, 1);

    struct Case
    {
        int y;
        bool shift;
        bool control;
        double expected;
    };
    const Case cases[] = {
        {17, false, false, 6},     // up 3 pixels: +3 steps
        {21, false, false, 4},     // down 1
        {20, false, false, 4},     // no movement
        {19, true, false, 24},     // Shift: ten times
        {25, false, true, 23},     // Ctrl: a tenth
        {20 - 1, true, true, 100}, // both: a hundred times, clamped at the top
        {20 + 300, false, false, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        send(wxEVT_MOTION, c.y, c.shift, c.control);
        EXPECT_DOUBLE_EQ(buddy->value, c.expected);
    }
    // At the bottom already: a further move down sets nothing.
    const int sets = buddy->sets;
    send(wxEVT_MOTION, 30);
    EXPECT_EQ(buddy->sets, sets);

    send(wxEVT_LEFT_UP, 30);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_FALSE(handle->HasCapture());
    EXPECT_EQ(ends, 1);
    // Motion after the drag changes nothing.
    send(wxEVT_MOTION, 0);
    EXPECT_DOUBLE_EQ(buddy->value, -100);
}

TEST_F(DragValueControllerTest, PointerIsPutBackWhereTheDragBegan)
{
    ASSERT_TRUE(controller->setTarget(buddy));
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return handle->IsShownOnScreen();
    }));
    const wxPoint start = handle->ClientToScreen(wxPoint(20, 20));
    handle->WarpPointer(5, 5);
    send(wxEVT_LEFT_DOWN, 20);
    send(wxEVT_MOTION, 12);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return wxGetMousePosition() == start;
    }));
    send(wxEVT_LEFT_UP, 12);
}

TEST_F(DragValueControllerTest, NanCountsAsZero)
{
    ASSERT_TRUE(controller->setTarget(buddy));
    buddy->value = std::nan("");
    send(wxEVT_LEFT_DOWN, 20);
    send(wxEVT_MOTION, 19);
    EXPECT_DOUBLE_EQ(buddy->value, 1);
    send(wxEVT_LEFT_UP, 19);
}

TEST_F(DragValueControllerTest, NoDragWithoutAUsableTarget)
{
    send(wxEVT_LEFT_DOWN, 20);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_EQ(starts, 1);

    ASSERT_TRUE(controller->setTarget(buddy));
    buddy->Disable();
    send(wxEVT_LEFT_DOWN, 20);
    send(wxEVT_MOTION, 10);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_EQ(buddy->sets, 0);
    EXPECT_EQ(ends, 0);
    buddy->Enable();

    // A target destroyed in the middle of a drag ends its effect.
    send(wxEVT_LEFT_DOWN, 20);
    EXPECT_TRUE(controller->isDragging());
    buddy->Destroy();
    send(wxEVT_MOTION, 10);
    EXPECT_EQ(controller->target(), nullptr);
    // The next release still ends it.
    send(wxEVT_LEFT_UP, 10);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_FALSE(handle->HasCapture());
    EXPECT_EQ(ends, 1);
}

TEST_F(DragValueControllerTest, ShiftDragOverAnIntEditStepsByTen)
{
    auto* edit = new IntEdit(frame, 5);
    std::vector<std::int64_t> reported;
    edit->valueChanged.connect([&](std::int64_t v) { reported.push_back(v); });
    ASSERT_TRUE(controller->setTarget(edit));
    send(wxEVT_LEFT_DOWN, 20);
    send(wxEVT_MOTION, 17, true);
    send(wxEVT_LEFT_UP, 17);
    EXPECT_EQ(edit->value(), 35);
    EXPECT_EQ(reported, (std::vector<std::int64_t>{35}));
}

TEST_F(DragValueControllerTest, ReleaseEndsTheDragOfATargetDisabledMeanwhile)
{
    ASSERT_TRUE(controller->setTarget(buddy));
    send(wxEVT_LEFT_DOWN, 20);
    ASSERT_TRUE(controller->isDragging());
    buddy->Disable();
    send(wxEVT_MOTION, 10);
    EXPECT_EQ(buddy->sets, 0);
    // Otherwise the handle would keep the mouse captured.
    send(wxEVT_LEFT_UP, 10);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_FALSE(handle->HasCapture());
    EXPECT_EQ(ends, 1);
}

TEST_F(DragValueControllerTest, LostCaptureEndsTheDrag)
{
    ASSERT_TRUE(controller->setTarget(buddy));
    send(wxEVT_LEFT_DOWN, 20);
    wxMouseCaptureLostEvent lost(handle->GetId());
    lost.SetEventObject(handle);
    if (handle->HasCapture())
        handle->ReleaseMouse();
    handle->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(controller->isDragging());
    EXPECT_EQ(ends, 1);
}

TEST(DragValueControllerOwnershipTest, HandleOwnsTheControllerItMade)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owned");
    auto* handle = new wxWindow(frame, wxID_ANY);
    auto* buddy = new FakeBuddy(frame);
    EXPECT_FALSE(attachDragValue(handle, frame));
    EXPECT_TRUE(attachDragValue(handle, buddy));
    EXPECT_TRUE(addDragBuddy(handle, buddy));
    // Known only by its value side: it must also be a window.
    EXPECT_TRUE(addDragBuddy(handle, static_cast<Buddyable*>(buddy)));
    LooseBuddy loose;
    EXPECT_FALSE(addDragBuddy(handle, &loose));
    // Destroying the handle deletes both controllers (the leak and address
    // checks of the sanitizer build see to it).
    delete handle;
    frame->Destroy();
}

} // namespace
