/*
 * Checks a child pop-up window through three channels: key events sent to the window itself,
 * events passed to the application's filter, and focus changes emitted by hand. The fixture counts
 * calls of onDismissed, and the tests compare that count with the popped-up state, so a dismissal
 * that is missed or reported twice shows up. The tests reuse a window after dismissal and finally
 * delete it themselves, or leave that to a smart pointer or an OwnedPopupRef.
 */
#include "gui/widgets/TransientWindow.h"

#include "gui/widgets/OwnedPopupRef.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "testing/KeyEvents.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

using namespace korr::gui::wx;

namespace {

// A handler that takes every key, passing it on or not as told.
class Content : public wxEvtHandler
{
public:
    explicit Content(bool passOn) : passOn_(passOn)
    {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR}) {
            // The tag turns an event type known only at run time into one that Bind can match with
            // wxKeyEvent.
            Bind(wxEventTypeTag<wxKeyEvent>(type), [this](wxKeyEvent& event) {
                ++seen;
                // Skipping marks the event as not handled. With false, the key counts as taken.
                event.Skip(passOn_);
            });
        }
    }
    int seen = 0;

private:
    bool passOn_;
};

// A window whose own handler takes every key.
class Owner : public wxWindow
{
public:
    explicit Owner(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        // None of these handlers calls Skip(), so each key that arrives here counts as taken.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ++seen; });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent&) { ++seen; });
        Bind(wxEVT_CHAR, [this](wxKeyEvent&) { ++seen; });
    }
    int seen = 0;
};

class TransientWindowTest : public ::testing::Test
{
protected:
    TransientWindowTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "transient", wxPoint(0, 0), wxSize(400, 300));
        frame->Show();
    }
    ~TransientWindowTest() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    TransientWindow* makePopup(wxWindow* owner = nullptr)
    {
        // Without an owner the frame is the only argument; with one, the owner comes first and the
        // frame second. The caller has to dispose of the window.
        auto* window = owner ? new TransientWindow(owner, frame) : new TransientWindow(frame);
        window->SetSize(100, 100, 40, 20);
        window->onDismissed = [this] { ++dismissals; };
        return window;
    }

    // Declared first, so it exists before the frame is created and outlives it.
    filtertest::ScopedFilterApp app{"transient-window"};
    wxFrame* frame = nullptr;
    int dismissals = 0;
};

} // namespace

TEST_F(TransientWindowTest, EscapeDismissesUnlessTheContentOrOwnerTakesIt)
{
    struct Case
    {
        const char* what;
        int target; // 0 none, 1 content passing keys on, 2 content taking them,
                    // 3 content without key handlers, 4 owner taking them
        int keyCode;
        bool closes;
        bool passedOn;
    };
    const Case cases[] = {
        {"nobody, Escape", 0, WXK_ESCAPE, true, false},
        {"nobody, a", 0, 'A', false, true},
        {"content passes Escape on", 1, WXK_ESCAPE, true, false},
        {"content passes a on", 1, 'A', false, true},
        {"content takes Escape", 2, WXK_ESCAPE, false, false},
        {"content takes a", 2, 'A', false, false},
        {"content without key handler, Escape", 3, WXK_ESCAPE, true, false},
        {"owner takes Escape", 4, WXK_ESCAPE, false, false},
    };
    auto* owner = new Owner(frame);
    for (const Case& c : cases)
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(type == wxEVT_KEY_DOWN ? "key down"
                         : type == wxEVT_KEY_UP ? "key up"
                                                : "char");
            // Declared before the handlers and therefore destroyed after them, so the window has
            // to survive its content dying first, even while it is still popped up.
            std::unique_ptr<TransientWindow> window(makePopup(c.target == 4 ? owner : nullptr));
            Content passing(true);
            Content taking(false);
            wxEvtHandler bare;
            // Indexed by the case's target. Entries 0 and 4 are null: in the last case the keys go
            // to the owner given at construction, not to a content.
            wxEvtHandler* contents[] = {nullptr, &passing, &taking, &bare, nullptr};
            window->setContent(contents[c.target]);
            window->popup();
            // Both counters are reset after popup(), so only the key event counts. The owner is
            // shared by all rounds and would otherwise add up.
            dismissals = 0;
            owner->seen = 0;

            wxKeyEvent event = korr::testing::keyEvent(type);
            event.m_keyCode = c.keyCode;
            // Sent straight to the window's handlers, so the test does not depend on which window
            // has the keyboard focus.
            window->ProcessWindowEvent(event);
            EXPECT_EQ(window->isPoppedUp(), !c.closes);
            EXPECT_EQ(window->IsShown(), !c.closes);
            EXPECT_EQ(dismissals, c.closes ? 1 : 0);
            // Skipped means left for others. For Escape passed on by the content this is false,
            // since the window then uses the key to close itself; for 'A' passed on it is true.
            EXPECT_EQ(event.GetSkipped(), c.passedOn);
            if (c.target == 1 || c.target == 2) {
                EXPECT_EQ(static_cast<Content*>(contents[c.target])->seen, 1);
            }
            // The owner sees a key exactly once, and only when it was given to the window as its
            // owner.
            EXPECT_EQ(owner->seen, c.target == 4 ? 1 : 0);
        }
}

TEST_F(TransientWindowTest, ADismissedWindowStaysForTheNextPopup)
{
    TransientWindow* window = makePopup();
    wxWeakRef<TransientWindow> ref(window);
    window->popup();
    window->dismiss();
    // Dismissing a window that is already closed does nothing, so the count stays at 1.
    window->dismiss();
    EXPECT_EQ(dismissals, 1);
    wxTheApp->ProcessPendingEvents();
    // Gives any deferred deletion the chance to happen before the weak reference is examined.
    wxTheApp->ProcessIdle();
    // Has to stop the test on failure, because the following lines use the raw pointer.
    ASSERT_TRUE(ref);
    window->popup();
    EXPECT_TRUE(window->IsShown());
    window->dismiss();
    EXPECT_EQ(dismissals, 2);
    // The content going first leaves the window with nobody to ask.
    auto content = std::make_unique<Content>(false);
    window->setContent(content.get());
    content.reset();
    EXPECT_EQ(window->content(), nullptr);
    delete window;
}

TEST_F(TransientWindowTest, OutsideInteractionDismissesAndNothingIsConsumed)
{
    TransientWindow* window = makePopup();
    auto* inner = new wxWindow(window, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<wxEvent>()> make;
        bool dismisses;
    };
    // Positions are client coordinates of the event's window: the frame's far
    // corner lies outside the pop-up, the pop-up's child is inside.
    auto press = [](wxEventType type, wxWindow* at) {
        return [type, at] {
            auto event = std::make_unique<wxMouseEvent>(type);
            event->SetEventObject(at);
            event->SetPosition(wxPoint(3, 3));
            // For the frame GetParent() is null, and so is the cast, which selects (390, 290),
            // away from the pop-up at (100, 100) of 40 by 20. The inner window keeps (3, 3).
            if (!dynamic_cast<TransientWindow*>(at->GetParent()))
                event->SetPosition(wxPoint(390, 290));
            return std::unique_ptr<wxEvent>(std::move(event));
        };
    };
    auto capture = [](wxWindow* by) {
        return [by] {
            auto event = std::make_unique<wxMouseCaptureChangedEvent>(wxID_ANY, nullptr);
            event->SetEventObject(by);
            return std::unique_ptr<wxEvent>(std::move(event));
        };
    };
    wxWindow* outside = frame;
    wxWindow* inside = inner;
    // A double click outside does not dismiss this window, whereas it does dismiss a
    // TransientFrame. A press without an event object leaves it open too.
    const Case cases[] = {
        {"left press outside", press(wxEVT_LEFT_DOWN, outside), true},
        {"middle press outside", press(wxEVT_MIDDLE_DOWN, outside), true},
        {"right press outside", press(wxEVT_RIGHT_DOWN, outside), true},
        {"left press inside", press(wxEVT_LEFT_DOWN, inside), false},
        {"release outside", press(wxEVT_LEFT_UP, outside), false},
        {"double click outside", press(wxEVT_LEFT_DCLICK, outside), false},
        {"press of no window", [] { return std::make_unique<wxMouseEvent>(wxEVT_LEFT_DOWN); },
         false},
        {"application deactivated",
         [] { return std::make_unique<wxActivateEvent>(wxEVT_ACTIVATE_APP, false); }, true},
        {"application activated",
         [] { return std::make_unique<wxActivateEvent>(wxEVT_ACTIVATE_APP, true); }, false},
        {"capture outside", capture(frame), true},
        {"capture inside", capture(inner), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After a case that did not dismiss, the window is still open and this call finds it so.
        // The count is cleared afterwards for that reason.
        window->popup();
        dismissals = 0;
        auto event = c.make();
        EXPECT_EQ(app->FilterEvent(*event), -1);
        EXPECT_EQ(window->isPoppedUp(), !c.dismisses);
        EXPECT_EQ(dismissals, c.dismisses ? 1 : 0);
    }
    // Once dismissed, the window no longer looks at the application's events.
    window->dismiss();
    dismissals = 0;
    // Show() makes the window visible without popping it up, so being visible alone must not make
    // it react to the deactivation.
    window->Show(true);
    wxActivateEvent away(wxEVT_ACTIVATE_APP, false);
    app->FilterEvent(away);
    EXPECT_EQ(dismissals, 0);
    delete window;
}

TEST_F(TransientWindowTest, FocusMayMoveWithinTheFocusRootOnly)
{
    auto* edit = new wxTextCtrl(frame, wxID_ANY);
    auto* other = new wxTextCtrl(frame, wxID_ANY);
    TransientWindow* window = makePopup();
    EXPECT_EQ(window->focusRoot(), window);
    window->setFocusRoot(edit);
    window->popup();
    // The second argument is the window gaining the focus, and it alone decides: coming from
    // outside the root is harmless, and null, no window at all, does not dismiss either.
    app->focusChanged.emit(other, edit);
    app->focusChanged.emit(edit, nullptr);
    EXPECT_TRUE(window->isPoppedUp());
    app->focusChanged.emit(edit, other);
    EXPECT_FALSE(window->isPoppedUp());
    EXPECT_EQ(dismissals, 1);
    // Dismissed, it follows the focus no more.
    app->focusChanged.emit(other, frame);
    EXPECT_EQ(dismissals, 1);
    // Without a root of its own, only the pop-up and its children keep it.
    window->setFocusRoot(nullptr);
    window->popup();
    app->focusChanged.emit(frame, window);
    EXPECT_TRUE(window->isPoppedUp());
    // The text field was the root before and kept the window open. With the root cleared, moving
    // there dismisses it.
    app->focusChanged.emit(window, edit);
    EXPECT_FALSE(window->isPoppedUp());
    delete window;
}

TEST_F(TransientWindowTest, OwnedPopupRefDestroysWhatItHoldsAndForgetsWhatDied)
{
    auto* first = makePopup();
    auto* second = makePopup();
    // Weak references can be asked after the windows are gone, when the raw pointers may no longer
    // be used.
    wxWeakRef<TransientWindow> firstAlive(first);
    wxWeakRef<TransientWindow> secondAlive(second);
    {
        OwnedPopupRef ref;
        ref.reset(first);
        first->popup();
        // The window it holds already: nothing happens, it stays open.
        ref.reset(first);
        // Stops here on failure, since the next line would use a deleted window.
        ASSERT_TRUE(firstAlive);
        EXPECT_TRUE(first->IsShown());
        // Another window: the held one goes.
        ref.reset(second);
        // The replaced window is gone at once, without any idle processing.
        EXPECT_FALSE(firstAlive);
        EXPECT_EQ(ref.get(), second);
        // Destroyed by someone else: the reference is empty.
        second->Destroy();
        EXPECT_EQ(ref.get(), nullptr);
        auto* third = makePopup();
        ref.reset(third);
        // The second window is already destroyed, so its weak reference is reused to watch the
        // third past the end of the scope.
        secondAlive = third;
    }
    // The holder's end destroys what it still held.
    EXPECT_FALSE(secondAlive);
}
