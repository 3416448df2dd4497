#include "gui/widgets/TransientWindow.h"

#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace korr::gui::wx;

namespace {

// Content that handles every key, passing it on or not as told.
class Content : public wxEvtHandler
{
public:
    explicit Content(bool passOn) : passOn_(passOn)
    {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR}) {
            Bind(wxEventTypeTag<wxKeyEvent>(type), [this](wxKeyEvent& event) {
                ++seen;
                event.Skip(passOn_);
            });
        }
    }
    int seen = 0;

private:
    bool passOn_;
};

} // namespace

TEST(TransientWindow, EscapeClosesUnlessTheContentTakesIt)
{
    struct Case
    {
        const char* what;
        int content; // 0 none, 1 passes keys on, 2 takes them, 3 binds nothing
        int keyCode;
        bool closes;
        bool passedOn;
    };
    const Case cases[] = {
        {"no content, Escape", 0, WXK_ESCAPE, true, false},
        {"no content, a", 0, 'A', false, true},
        {"content passes Escape on", 1, WXK_ESCAPE, true, false},
        {"content passes a on", 1, 'A', false, true},
        {"content takes Escape", 2, WXK_ESCAPE, false, false},
        {"content takes a", 2, 'A', false, false},
        {"content without key handler, Escape", 3, WXK_ESCAPE, true, false},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "transient");
    frame->Show();
    for (const Case& c : cases)
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(type == wxEVT_KEY_DOWN ? "key down"
                         : type == wxEVT_KEY_UP ? "key up"
                                                : "char");
            auto* window = new TransientWindow(frame);
            Content passing(true);
            Content taking(false);
            wxEvtHandler bare;
            wxEvtHandler* contents[] = {nullptr, &passing, &taking, &bare};
            window->setContent(contents[c.content]);
            window->SetSize(40, 20);
            window->showWithoutFocus();
            int dismissed = 0;
            window->dismissed.connect([&dismissed] { ++dismissed; });

            wxKeyEvent event(type);
            event.m_keyCode = c.keyCode;
            window->ProcessWindowEvent(event);
            EXPECT_EQ(window->isDismissed(), c.closes);
            EXPECT_EQ(dismissed, c.closes ? 1 : 0);
            EXPECT_EQ(window->IsShown(), !c.closes);
            EXPECT_EQ(event.GetSkipped(), c.passedOn);
            if (c.content == 1 || c.content == 2) {
                EXPECT_EQ(static_cast<Content*>(contents[c.content])->seen, 1);
            }

            // Dismissed windows go once the events are handled; a second
            // dismiss changes nothing.
            wxWeakRef<TransientWindow> ref(window);
            window->dismiss();
            window->dismiss();
            EXPECT_EQ(dismissed, 1);
            EXPECT_TRUE(korr::testing::pumpUntil(
                [&] {
                    wxTheApp->ProcessPendingEvents();
                    wxTheApp->ProcessIdle();
                    return ref.get() == nullptr;
                },
                std::chrono::seconds(5)));
        }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(TransientWindow, ContentDestroyedFirstLeavesTheWindowWithoutContent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "transient");
    frame->Show();
    auto* window = new TransientWindow(frame);
    auto content = std::make_unique<Content>(false);
    window->setContent(content.get());
    window->SetSize(40, 20);
    window->showWithoutFocus();
    content.reset();
    EXPECT_EQ(window->content(), nullptr);
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = WXK_ESCAPE;
    window->ProcessWindowEvent(event);
    EXPECT_TRUE(window->isDismissed());
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
