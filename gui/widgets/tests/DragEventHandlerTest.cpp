#include "gui/widgets/DragEventHandler.h"

#include "core/foundation/base/Exception.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/NameListClipboardData.h"
#include "platform/clock/Clock.h"
#include "testing/KeyEvents.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/settings.h>

using namespace korr::gui::wx;

namespace {

std::vector<std::string>* journal = nullptr;

void note(const std::string& entry)
{
    if (journal)
        journal->push_back(entry);
}

class RecordingHandler : public IDragHandler
{
public:
    void onDragStart(const DragInfo*) override { note("start"); }
    void onDragMove(const DragInfo*) override { note("move"); }
    bool onDragEnd(bool cancelled, const DragInfo* info) override
    {
        endedAt = info->position;
        note(cancelled ? "end(cancelled)" : "end");
        return takes;
    }
    void onDragFinished(bool notTaken, const DragInfo*) override
    {
        note(notTaken ? "finished(notTaken)" : "finished(taken)");
    }
    bool startsDragImmediately(const DragInfo*) override { return immediate; }
    void onClick(const DragInfo*) override { note("click"); }

    bool takes = false;
    bool immediate = false;
    wxPoint endedAt;
};

class RecordingSource : public IDragSource
{
public:
    void dragDone(bool notTaken) override { note(notTaken ? "done(notTaken)" : "done(taken)"); }
    wxDataObject* dataObject() override { return &data; }

    NameListClipboardData data{{korr::String(L"a")}};
};

class DragEventHandlerTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        journal = &entries;
        pinnedTick.set(1000);
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(300, 200));
        target = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        target->Bind(EVT_DRAG_ENTER,
                     [](DragDropEvent& e) { note(e.hasNameList() ? "enter(names)" : "enter"); });
        target->Bind(EVT_DRAG_LEAVE, [](DragDropEvent&) { note("leave"); });
        finder.emplace([this](const wxPoint&) { return hovered; });
    }
    void TearDown() override
    {
        if (drag().handler())
            drag().end(true);
        finder.reset();
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        pinnedTick.release();
        journal = nullptr;
    }

    static DragEventHandler& drag() { return DragEventHandler::instance(); }

    void at(std::uint32_t ms) { pinnedTick.set(1000 + ms); }

    void begin(IDragSource* source = nullptr)
    {
        beginDrag(&handler, 1, frame->ClientToScreen(wxPoint(10, 10)), source);
    }

    void send(wxEventType type, int x = 10, int y = 10)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    void escape()
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        event.m_keyCode = WXK_ESCAPE;
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    std::vector<std::string> entries;
    RecordingHandler handler;
    wxFrame* frame = nullptr;
    wxWindow* target = nullptr;
    wxWindow* hovered = nullptr;
    std::optional<DragEventHandler::WindowFinderHook::Scope> finder;
};

using Journal = std::vector<std::string>;

TEST_F(DragEventHandlerTest, QuickPressAndReleaseIsAClick)
{
    begin();
    EXPECT_TRUE(handler.isDragging());
    at(100);
    send(wxEVT_LEFT_UP);
    EXPECT_EQ(entries, (Journal{"click", "finished(notTaken)"}));
    EXPECT_FALSE(handler.isDragging());
    EXPECT_EQ(drag().info().button, -1);
}

TEST_F(DragEventHandlerTest, ReleaseOfAnotherButtonIsIgnored)
{
    begin();
    send(wxEVT_RIGHT_UP);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(handler.isDragging());
}

TEST_F(DragEventHandlerTest, HoldingStillNeverStarts)
{
    begin();
    at(150);
    drag().tick();
    at(400);
    drag().tick();
    send(wxEVT_MOTION, 11, 11);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(drag().info().started);
}

TEST_F(DragEventHandlerTest, EarlyMoveStartsAtFirstTickAfterTheDelay)
{
    hovered = target;
    begin();
    // The system's distance, at least 4 px, within the first 200 ms.
    const int distance = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_Y)), 4);
    at(50);
    send(wxEVT_MOTION, 10, 10 + distance - 1);
    at(60);
    send(wxEVT_MOTION, 10, 10 + distance);
    EXPECT_TRUE(entries.empty());
    at(200);
    drag().tick(); // not yet more than 200 ms
    EXPECT_TRUE(entries.empty());
    at(250);
    drag().tick();
    EXPECT_EQ(entries, (Journal{"enter", "start"}));
    EXPECT_FALSE(drag().timer().IsRunning());
}

TEST_F(DragEventHandlerTest, EscapeCancelsAStartedDrag)
{
    hovered = target;
    RecordingSource source;
    begin(&source);
    at(300);
    send(wxEVT_MOTION, 30, 10);
    send(wxEVT_MOTION, 31, 10);
    EXPECT_TRUE(drag().info().moved);
    escape();
    EXPECT_EQ(entries, (Journal{"enter(names)", "start", "move", "end(cancelled)", "leave",
                                "done(notTaken)", "finished(notTaken)"}));
    EXPECT_EQ(drag().hoverTarget(), nullptr);
}

TEST_F(DragEventHandlerTest, WhatOnDragEndAnswersDecidesTaken)
{
    struct Case
    {
        bool takes;
        bool cancel;
        const char* finished;
    };
    for (const Case c :
         {Case{false, false, "finished(notTaken)"}, Case{true, false, "finished(taken)"},
          Case{true, true, "finished(taken)"}}) {
        SCOPED_TRACE(::testing::Message() << c.takes << c.cancel);
        entries.clear();
        handler.takes = c.takes;
        handler.immediate = true;
        begin();
        send(wxEVT_MOTION, 11, 10);
        if (c.cancel)
            escape();
        else
            send(wxEVT_LEFT_UP);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), c.finished);
    }
}

// A handler whose window is destroyed from within its own end hook ends the
// drag again from its destructor: the drag finishes once, and the outer end
// never calls the handler after that.
TEST_F(DragEventHandlerTest, EndingAgainFromTheEndHookFinishesOnce)
{
    class EndsAgain : public RecordingHandler
    {
    public:
        bool onDragEnd(bool cancelled, const DragInfo* info) override
        {
            RecordingHandler::onDragEnd(cancelled, info);
            DragEventHandler::instance().end(true);
            return true;
        }
    } again;
    again.immediate = true;
    RecordingSource source;
    beginDrag(&again, 1, frame->ClientToScreen(wxPoint(10, 10)), &source);
    send(wxEVT_MOTION, 11, 10);
    send(wxEVT_LEFT_UP, 11, 10);
    EXPECT_EQ(entries, (Journal{"start", "end", "done(notTaken)", "finished(notTaken)"}));
    EXPECT_EQ(drag().handler(), nullptr);
}

TEST_F(DragEventHandlerTest, ImmediateHandlerStartsOnFirstMotion)
{
    handler.immediate = true;
    begin();
    EXPECT_FALSE(drag().timer().IsRunning());
    send(wxEVT_MOTION, 10, 10);
    EXPECT_EQ(entries, (Journal{"start"}));
}

// The display may hold back the last move until the release follows it: a
// release away from the last position seen is a last move, and the drop goes
// where the button came up, over the window there.
TEST_F(DragEventHandlerTest, ReleaseWhereTheLastMoveWasNotSeenDropsAtTheRelease)
{
    handler.immediate = true;
    begin();
    send(wxEVT_MOTION, 30, 10);
    hovered = target;
    send(wxEVT_LEFT_UP, 40, 12);
    EXPECT_EQ(handler.endedAt, frame->ClientToScreen(wxPoint(40, 12)));
    EXPECT_EQ(entries, (Journal{"start", "move", "enter", "end", "leave", "finished(notTaken)"}));
}

TEST_F(DragEventHandlerTest, SecondBeginIsIgnored)
{
    begin();
    RecordingHandler other;
    EXPECT_EQ(beginDrag(&other, 3, wxPoint(0, 0), nullptr), 0);
    EXPECT_EQ(drag().handler(), &handler);
    EXPECT_EQ(drag().info().button, 1);
}

TEST_F(DragEventHandlerTest, AlreadyInChainThrowsAndStaysIdle)
{
    frame->PushEventHandler(&drag());
    EXPECT_THROW(begin(), korr::Exception);
    frame->RemoveEventHandler(&drag());
    EXPECT_EQ(drag().handler(), nullptr);
    // A later drag still works.
    begin();
    send(wxEVT_LEFT_UP);
    EXPECT_EQ(entries, (Journal{"click", "finished(notTaken)"}));
}

TEST_F(DragEventHandlerTest, DestroyedTargetIsClearedWithoutLeave)
{
    hovered = target;
    handler.immediate = true;
    begin();
    send(wxEVT_MOTION, 11, 10);
    EXPECT_EQ(drag().hoverTarget(), target);
    hovered = nullptr;
    delete target;
    target = nullptr;
    EXPECT_EQ(drag().hoverTarget(), nullptr);
    send(wxEVT_LEFT_UP, 11, 10);
    EXPECT_EQ(entries, (Journal{"enter", "start", "end", "finished(notTaken)"}));
}

TEST(DragDataTest, CopyDataObjectMovesNames)
{
    NameListClipboardData from({korr::String(L"x"), korr::String(L"y")});
    NameListClipboardData to;
    ASSERT_TRUE(copyDataObject(&from, &to));
    EXPECT_EQ(to.names(), from.names());
    wxTextDataObject text;
    ASSERT_TRUE(copyDataObject(&from, &text));
    EXPECT_EQ(text.GetText(), "x\r\ny");
    EXPECT_FALSE(copyDataObject(nullptr, &to));
    wxBitmapDataObject bitmap;
    EXPECT_FALSE(copyDataObject(&from, &bitmap));
}

TEST(DragDataTest, MouseButtonOf)
{
    wxMouseState state;
    EXPECT_EQ(mouseButtonOf(state), 0);
    state.SetRightDown(true);
    EXPECT_EQ(mouseButtonOf(state), 3);
    state.SetMiddleDown(true);
    EXPECT_EQ(mouseButtonOf(state), 2);
    state.SetLeftDown(true);
    EXPECT_EQ(mouseButtonOf(state), 1);
}

} // namespace

namespace {

// Notes each call with the mouse event the call sees ("-" for none).
class EventSeeingHandler : public RecordingHandler
{
public:
    static std::string seen(const DragInfo* info)
    {
        if (!info->mouseEvent)
            return "-";
        const wxEventType type = info->mouseEvent->GetEventType();
        return type == wxEVT_MOTION ? "motion" : type == wxEVT_LEFT_UP ? "up" : "other";
    }
    void onDragStart(const DragInfo* info) override { note("start " + seen(info)); }
    void onDragMove(const DragInfo* info) override { note("move " + seen(info)); }
    bool onDragEnd(bool, const DragInfo* info) override
    {
        note("end " + seen(info));
        return true;
    }
    void onDragFinished(bool, const DragInfo* info) override { note("finished " + seen(info)); }
    void onClick(const DragInfo* info) override { note("click " + seen(info)); }
};

} // namespace

TEST_F(DragEventHandlerTest, EachCallSeesTheMouseEventItHandles)
{
    const int distance = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_X)), 4);
    EventSeeingHandler seeing;
    const auto start = [&] {
        beginDrag(&seeing, 1, frame->ClientToScreen(wxPoint(10, 10)), nullptr);
    };

    // Released within 200 ms: a click, told during the release.
    start();
    at(150);
    send(wxEVT_LEFT_UP);
    EXPECT_EQ(entries, (Journal{"click up", "finished up"}));
    EXPECT_EQ(drag().info().mouseEvent, nullptr);

    // Moved by the distance, then held past 200 ms: the timer starts it, with
    // no mouse event at hand.
    entries.clear();
    at(0);
    start();
    at(50);
    send(wxEVT_MOTION, 10 + distance, 10);
    at(250);
    drag().tick();
    send(wxEVT_MOTION, 20 + distance, 10);
    send(wxEVT_LEFT_UP, 20 + distance, 10);
    EXPECT_EQ(entries, (Journal{"start -", "move motion", "end up", "finished up"}));
    EXPECT_EQ(drag().info().mouseEvent, nullptr);
}

TEST(DragSourceFormats, OfferedOnlyByADataObjectThatHasThem)
{
    class Empty : public IDragSource
    {};
    class NoFormats : public IDragSource
    {
    public:
        wxDataObject* dataObject() override { return &data; }
        wxDataObjectComposite data;
    };
    Empty empty;
    NoFormats none;
    RecordingSource names;
    EXPECT_FALSE(empty.offersFormat(NameListClipboardData::kFormatName));
    EXPECT_FALSE(none.offersFormat(NameListClipboardData::kFormatName));
    EXPECT_TRUE(names.offersFormat(NameListClipboardData::kFormatName));
    EXPECT_FALSE(names.offersFormat(L"SomeOtherFormat"));
}
