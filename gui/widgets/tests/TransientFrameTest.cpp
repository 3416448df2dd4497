/*
 * Checks a pop-up frame by handing hand-made events to the application's FilterEvent, then
 * comparing the verdict, the frame's visibility and what its hooks recorded. The verdicts are
 * those of wxWidgets: -1 lets normal processing go on, while 0 and 1 end it with the event ignored
 * or processed. The fixture starts with the pop-up shown over an owner frame. Frames that a test
 * ends are still read afterwards, which works because wxWidgets deletes top-level windows only
 * during idle processing.
 */
#include "gui/widgets/TransientFrame.h"

#include "gui/widgets/testsupport/FilterApp.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A pop-up that records what reaches its hooks and answers `answer`.
class Popup : public TransientFrame
{
public:
    explicit Popup(wxWindow* parent) : TransientFrame(parent, kToolStyle | wxBORDER_NONE)
    {
        inner = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
        closed.connect([this](TransientFrame* frame) {
            // The signal has to carry the very frame that closed, not just announce that one did.
            EXPECT_EQ(frame, this);
            ++closedCount;
        });
    }
    int onFilteredMouse(wxMouseEvent& event) override
    {
        mouse.push_back(event.GetEventType());
        return answer;
    }
    int onFilteredKeyDown(wxKeyEvent& event) override
    {
        keysDown.push_back(event.GetKeyCode());
        return answer;
    }
    int onFilteredKeyUp(wxKeyEvent& event) override
    {
        keysUp.push_back(event.GetKeyCode());
        return answer;
    }

    wxPanel* inner = nullptr;
    // Returned by all three hooks. At 0 or 1 it differs from -1, so a result of -1 shows that no
    // hook's answer was used.
    int answer = 0;
    int closedCount = 0;
    std::vector<wxEventType> mouse;
    std::vector<int> keysDown;
    std::vector<int> keysUp;
};

class TransientFrameTest : public ::testing::Test
{
protected:
    TransientFrameTest()
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(400, 300));
        owner->Show();
        popup = new Popup(owner);
        popup->SetSize(100, 100, 60, 40);
        popup->Show(true);
    }
    ~TransientFrameTest() override
    {
        // The weak reference is null once the pop-up has been deleted, so it is never destroyed
        // twice.
        if (popup)
            popup->Destroy();
        owner->Destroy();
        // Destroy() only queues a top-level window. This deletes the queued frames while the
        // application object still exists.
        wxTheApp->ProcessIdle();
    }

    // A mouse event of the owner at a screen point.
    wxMouseEvent mouseAt(wxEventType type, wxPoint screen)
    {
        // The owner is the event's window even for points inside the pop-up, so only the position
        // can tell inside from outside. Mouse events carry client coordinates, hence the
        // conversion from the screen point.
        wxMouseEvent event(type);
        event.SetEventObject(owner);
        event.SetPosition(owner->ScreenToClient(screen));
        return event;
    }
    wxPoint inside() const { return popup->GetScreenRect().GetTopLeft() + wxPoint(5, 5); }
    // The bottom right of a wxRect is its last pixel: a frame at (100, 100) of 60 by 40 ends at
    // (159, 139), which gives (189, 169) here.
    wxPoint outside() const { return popup->GetScreenRect().GetBottomRight() + wxPoint(30, 30); }

    // Declared before the windows: its initialiser runs before the constructor body creates them,
    // and it is destroyed after the destructor body has removed them.
    filtertest::ScopedFilterApp app{"transient-frame"};
    wxFrame* owner = nullptr;
    wxWeakRef<Popup> popup;
};

} // namespace

TEST_F(TransientFrameTest, PressesOutsideDismissOtherMouseEventsGoToTheHook)
{
    struct Case
    {
        wxEventType type;
        bool outside;
        bool dismisses;
    };
    const Case cases[] = {
        {wxEVT_LEFT_DOWN, true, true},      {wxEVT_MIDDLE_DOWN, true, true},
        {wxEVT_RIGHT_DOWN, true, true},     {wxEVT_LEFT_DCLICK, true, true},
        {wxEVT_RIGHT_DCLICK, true, true},   {wxEVT_LEFT_UP, true, false},
        {wxEVT_MOTION, true, false},        {wxEVT_MOUSEWHEEL, true, false},
        {wxEVT_LEAVE_WINDOW, true, false},  {wxEVT_LEFT_DOWN, false, false},
        {wxEVT_RIGHT_DCLICK, false, false}, {wxEVT_MOTION, false, false},
    };
    // Differs from the -1 expected of a dismissing press, so the frame's verdict and the hook's
    // cannot be confused.
    popup->answer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " outside " << c.outside);
        // A dismissing case leaves the frame hidden, and a hidden frame filters nothing, so it is
        // shown again before the records are cleared.
        popup->Show(true);
        popup->mouse.clear();
        popup->closedCount = 0;
        wxMouseEvent event = mouseAt(c.type, c.outside ? outside() : inside());
        const int result = app->FilterEvent(event);
        EXPECT_EQ(popup->IsShown(), !c.dismisses);
        if (c.dismisses) {
            // The press still reaches the window under the pointer.
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(popup->mouse.empty());
            // One emission comes from the close handler and one from the hide that follows it.
            EXPECT_EQ(popup->closedCount, 2);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(popup->mouse, std::vector<wxEventType>{c.type});
        }
    }
    // The auxiliary buttons are not looked at.
    popup->mouse.clear();
    wxMouseEvent aux = mouseAt(wxEVT_AUX1_DOWN, outside());
    EXPECT_EQ(app->FilterEvent(aux), -1);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->mouse.empty());
}

TEST_F(TransientFrameTest, EscapeAndCancelAreConsumedOtherKeysGoToTheHooks)
{
    // With the hooks answering 0, the 1 expected for Escape and Cancel can only come from the
    // frame itself.
    popup->answer = 0;
    for (int code : {int(WXK_ESCAPE), int(WXK_CANCEL)}) {
        SCOPED_TRACE(code);
        popup->Show(true);
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        EXPECT_EQ(app->FilterEvent(key), 1);
        EXPECT_FALSE(popup->IsShown());
    }
    popup->Show(true);
    wxKeyEvent down = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    down.m_keyCode = 'A';
    wxKeyEvent up = korr::testing::keyEvent(wxEVT_KEY_UP);
    // Only the press of Escape dismisses; its release is an ordinary key for the hook.
    up.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(app->FilterEvent(down), 0);
    EXPECT_EQ(app->FilterEvent(up), 0);
    // The list is not cleared after the loop, so this also shows that Escape and Cancel never
    // reached the hook.
    EXPECT_EQ(popup->keysDown, std::vector<int>{'A'});
    EXPECT_EQ(popup->keysUp, std::vector<int>{WXK_ESCAPE});
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(TransientFrameTest, DeactivationCaptureAndSizingOutsideDismiss)
{
    wxWindow* child = popup->inner;
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<wxEvent>()> make;
        bool dismisses;
    };
    // The gained-capture argument stays null in each case, so the event object alone decides
    // whether the capture counts as outside.
    auto captureBy = [](wxWindow* window) {
        return [window] {
            auto event = std::make_unique<wxMouseCaptureChangedEvent>(wxID_ANY, nullptr);
            event->SetEventObject(window);
            return std::unique_ptr<wxEvent>(std::move(event));
        };
    };
    auto sizing = [](wxWindow* window) {
        return [window] {
            auto event = std::make_unique<wxSizeEvent>(wxSize(10, 10));
            // The constructor makes a wxEVT_SIZE event, so the type has to be replaced to get one
            // for interactive sizing.
            event->SetEventType(wxEVT_SIZING);
            event->SetEventObject(window);
            return std::unique_ptr<wxEvent>(std::move(event));
        };
    };
    const Case cases[] = {
        {"application deactivated",
         [] { return std::make_unique<wxActivateEvent>(wxEVT_ACTIVATE_APP, false); }, true},
        {"application activated",
         [] { return std::make_unique<wxActivateEvent>(wxEVT_ACTIVATE_APP, true); }, false},
        {"capture taken outside", captureBy(owner), true},
        {"capture taken by no window", captureBy(nullptr), true},
        {"capture taken by the frame", captureBy(popup.get()), false},
        {"capture taken inside", captureBy(child), false},
        {"sizing outside", sizing(owner), true},
        {"sizing inside", sizing(child), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popup->Show(true);
        auto event = c.make();
        // Dismissing or not, these events are only observed and go on to their normal receivers.
        EXPECT_EQ(app->FilterEvent(*event), -1);
        EXPECT_EQ(popup->IsShown(), !c.dismisses);
    }
}

TEST_F(TransientFrameTest, AHiddenFrameSeesNothing)
{
    popup->Show(false);
    EXPECT_FALSE(popup->filterActive());
    wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(app->FilterEvent(key), -1);
    // Called directly, past the application, to show that the frame itself refuses events while
    // hidden. A shown frame would return 1 for this Escape.
    EXPECT_EQ(popup->filterEvent(key), -1);
    wxMouseEvent press = mouseAt(wxEVT_LEFT_DOWN, inside());
    EXPECT_EQ(popup->filterEvent(press), -1);
    EXPECT_TRUE(popup->mouse.empty());
    EXPECT_TRUE(popup->keysDown.empty());
    popup->Show(true);
    EXPECT_TRUE(popup->filterActive());
}

TEST_F(TransientFrameTest, ClosedIsEmittedOncePerWayOfEnding)
{
    struct Case
    {
        const char* what;
        bool destroyOnClose;
        std::function<void(Popup*)> end;
        int closedCount;
        bool destroyed;
    };
    const Case cases[] = {
        // From the close handler, then from the hide or destroy that follows.
        {"close, hiding", false, [](Popup* p) { p->Close(); }, 2, false},
        {"close, destroying", true, [](Popup* p) { p->Close(); }, 2, true},
        {"dismiss", false, [](Popup* p) { EXPECT_TRUE(p->dismiss()); }, 2, false},
        {"hide", false, [](Popup* p) { p->Show(false); }, 1, false},
        {"hide twice", false,
         [](Popup* p) {
             p->Show(false);
             p->Hide();
         },
         1, false},
        {"destroy", false, [](Popup* p) { p->Destroy(); }, 1, true},
    };
    // Hides the fixture's pop-up, so that the frame under test is the only one reacting.
    popup->Show(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* frame = new Popup(owner);
        frame->setDestroyOnClose(c.destroyOnClose);
        frame->Show(true);
        EXPECT_TRUE(frame->filterActive());
        c.end(frame);
        // Reading the frame is still valid after Destroy(), because the deletion waits for the
        // idle processing at the end of the round.
        EXPECT_EQ(frame->closedCount, c.closedCount);
        EXPECT_FALSE(frame->IsShown());
        EXPECT_FALSE(frame->filterActive());
        EXPECT_EQ(wxPendingDelete.Member(frame), c.destroyed);
        if (!c.destroyed) {
            // A frame that was only hidden must be usable again, whichever way it was hidden.
            frame->Show(true);
            EXPECT_TRUE(frame->IsShown());
            frame->Destroy();
        }
        wxTheApp->ProcessIdle();
    }
}

TEST_F(TransientFrameTest, ShowingLeavesTheFocusWhereItWas)
{
    popup->Show(false);
    auto* edit = new wxTextCtrl(owner, wxID_ANY);
    owner->Raise();
    edit->SetFocus();
    // Without the focus really on the text field, the comparison at the end would prove nothing.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == edit; }));
    popup->Show(true);
    // Whatever the window system does on mapping the frame has been done.
    int rounds = 0;
    // The predicate counts its own calls and turns true on the 51st. Its result is ignored, since
    // only the event rounds in between matter.
    korr::testing::pumpUntil([&] { return ++rounds > 50; });
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), edit);
    EXPECT_FALSE(popup->AcceptsFocus());
}
