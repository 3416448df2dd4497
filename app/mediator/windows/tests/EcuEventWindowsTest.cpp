// The non-modal task dialogs and the notifications the mediator opens on
// ECU events: the button and box each dialog answers, and that the
// mediator's view of a window dies when the user ends it, so the mediator
// opens the next one instead of taking the old one for open.
#include "app/mediator/windows/MediatorWindows.h"

#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <wx/app.h>
#include <wx/frame.h>

using namespace mediatortest;
namespace gw = korr::gui::wx;

namespace {

// The controller is one instance shared by all tests, so whatever a test leaves listed would be
// counted by the next one.
gw::NotificationController& notifications()
{
    return gw::NotificationController::instance();
}

// Supplies the windows object under test and clears up what it opened. The helpers find the dialog
// among the program's top-level windows, because the calls under test return just the mediator's
// view of it.
class EcuEventWindowsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Removing an entry shrinks the list being read, so the front is fetched anew each time
        // instead of iterating.
        while (!notifications().notifications().empty())
            notifications().remove(notifications().notifications().front());
        // Destroy() defers the deletion of a top-level window, which lets this loop go on walking
        // the window list; the events pumped afterwards finish the job.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<gw::TaskDialog*>(top))
                dialog->Destroy();
        korr::testing::pumpEvents();
    }

    // The one task dialog on screen.
    static gw::TaskDialog* shownTaskDialog()
    {
        // Hidden dialogs are skipped, since one that was ended may still be in the list until it
        // is deleted. Returns null when none is shown, which the tests also use to check that a
        // dialog went away.
        gw::TaskDialog* found = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<gw::TaskDialog*>(top); dialog && dialog->IsShown()) {
                EXPECT_EQ(found, nullptr) << "a second task dialog";
                found = dialog;
            }
        return found;
    }

    // What a dialog's answer saw: the button, the box and whether the
    // mediator's view of the dialog was still alive.
    struct Answer
    {
        DialogAnswer code{};
        bool ticked = false;
        // Starts as true, so a callback that does not record the view's state cannot pass for one
        // that saw it gone.
        bool viewAlive = true;
    };

    // Ends the dialog with its button `index`, or by closing it (-1).
    static void end(gw::TaskDialog* dialog, IMediatorWindow* view, int index)
    {
        // The negative index must be handled before the cast to size_t, which would turn -1 into a
        // huge index. After this call the dialog may be deleted, so callers must not use their raw
        // pointer again.
        if (index < 0)
            view->requestClose();
        else
            txcore::testing::click(dialog->madeButtons.at(std::size_t(index)));
        korr::testing::pumpEvents();
        // Top-level windows are deleted at idle time.
        wxTheApp->ProcessIdle();
    }

    // Declared before the windows object, so it is constructed first and destroyed last.
    gw::ProgramGraphicsScope graphics;
    txcore::MediatorWindows windows;
};

TEST_F(EcuEventWindowsTest, WentOfflineAnswersItsButtonAndBoxAfterTheViewWent)
{
    struct Case
    {
        const char* name;
        int index;
        bool tick;
        DialogAnswer code;
    };
    // Each row gives the button's position, the box state to set and the expected answer. Closing
    // the dialog must answer the same as "Ignore", and the box state must be passed on whichever
    // button is pressed.
    const Case cases[] = {
        {"Reconnect", 0, false, DialogAnswer::Yes},    {"Verify", 1, true, DialogAnswer::Refresh},
        {"Disconnect", 2, false, DialogAnswer::Close}, {"Ignore", 3, true, DialogAnswer::Cancel},
        {"closed", -1, false, DialogAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Answer> answer;
        // Declared ahead of the call because the callback captures it by reference: the callback
        // runs later, when the dialog ends, and then reads whether the view assigned here is still
        // alive.
        korr::GuardedPtr<IMediatorWindow> view;
        view =
            windows.showWentOffline(korr::String("Workbench"), [&](DialogAnswer code, bool ticked) {
                answer = Answer{code, ticked, bool(view)};
            });
        ASSERT_TRUE(view);
        gw::TaskDialog* dialog = shownTaskDialog();
        ASSERT_NE(dialog, nullptr);
        // The guarded pointer turns null when the dialog is deleted, which the raw pointer cannot
        // show.
        korr::GuardedPtr<gw::TaskDialog> watched(dialog);
        EXPECT_EQ(dialog->GetTitle(), "Warning");
        EXPECT_EQ(dialog->headingLabel->GetLabel(), "ECU Went Offline");
        ASSERT_EQ(dialog->madeButtons.size(), 4u);
        ASSERT_NE(dialog->verificationBox, nullptr);
        EXPECT_EQ(dialog->verificationBox->GetLabel(),
                  "Don't ask again until restarting Workbench");
        // The dialog must not be modal: the call that opened it has already returned, and the test
        // goes on to work its buttons.
        EXPECT_FALSE(dialog->IsModal());
        dialog->verificationBox->SetValue(c.tick);

        end(dialog, view.get(), c.index);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->code, c.code);
        EXPECT_EQ(answer->ticked, c.tick);
        EXPECT_FALSE(answer->viewAlive) << "the view must be gone when the answer is heard";
        EXPECT_FALSE(watched) << "the dialog is destroyed when it closes";
    }
}

TEST_F(EcuEventWindowsTest, EpkFailureDisconnectsUnlessStayConnectedIsChosen)
{
    struct Case
    {
        const char* name;
        int index;
        DialogAnswer code;
    };
    // Staying connected takes an explicit press of the second button; closing the dialog counts as
    // "Disconnect", so dismissing the warning never keeps the connection.
    const Case cases[] = {{"Disconnect", 0, DialogAnswer::Cancel},
                          {"Stay Connected", 1, DialogAnswer::Ok},
                          {"closed", -1, DialogAnswer::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DialogAnswer> code;
        korr::GuardedPtr<IMediatorWindow> view(
            windows.showEpkFailure([&](DialogAnswer button) { code = button; }));
        ASSERT_TRUE(view);
        gw::TaskDialog* dialog = shownTaskDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), "EPK Verification Failure");
        EXPECT_EQ(dialog->headingLabel->GetLabel(), "Incorrect ECU Type Detected");
        EXPECT_EQ(dialog->textLabel->GetLabel(),
                  "EPK verification failure: Continued use could corrupt the ECU");
        ASSERT_EQ(dialog->madeButtons.size(), 2u);
        EXPECT_EQ(dialog->verificationBox, nullptr);

        end(dialog, view.get(), c.index);
        // An optional without a value differs from every code, so this also fails if the callback
        // was never called.
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(view);
        EXPECT_EQ(shownTaskDialog(), nullptr);
    }
}

TEST_F(EcuEventWindowsTest, AutoStoreQuestionSitsInTheMainFramesCorner)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(60, 50), wxSize(900, 700));
    main->Show();
    // The frame becomes the application's top window before the question is opened, since the
    // dialog is expected to be placed against it.
    wxTheApp->SetTopWindow(main);
    korr::testing::pumpEvents();
    std::optional<Answer> answer;
    korr::GuardedPtr<IMediatorWindow> view(windows.showAutoStoreQuestion(
        korr::String("Workbench"), [&](DialogAnswer code, bool ticked) {
            answer = Answer{code, ticked};
        }));
    ASSERT_TRUE(view);
    gw::TaskDialog* dialog = shownTaskDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Auto Store is off - Workbench");
    EXPECT_EQ(dialog->headingLabel->GetLabel(), "Turn on Auto Store?");
    ASSERT_NE(dialog->verificationBox, nullptr);
    EXPECT_EQ(dialog->verificationBox->GetLabel(), "Don't ask again until Workbench is restarted");
    // Both rectangles are in screen coordinates, so they compare directly. A frame at x 60 and 900
    // wide has its right edge at 959, as wxRect counts the last pixel inside, and the dialog's
    // must then be 949.
    const wxRect frame = main->GetScreenRect(), placed = dialog->GetScreenRect();
    EXPECT_EQ(placed.GetRight(), frame.GetRight() - 10);
    EXPECT_EQ(placed.GetBottom(), frame.GetBottom() - 10);

    dialog->verificationBox->SetValue(true);
    end(dialog, view.get(), 0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, DialogAnswer::Ok);
    EXPECT_TRUE(answer->ticked);
    EXPECT_FALSE(view);
    // The application object outlives this test, so it is made to forget the frame before the
    // frame is destroyed.
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(EcuEventWindowsTest, SecuredNotificationOffersReconnectAndGoesWhenClosed)
{
    int reconnects = 0;
    korr::GuardedPtr<IMediatorWindow> view(
        windows.postSecuredNotification([&reconnects] { ++reconnects; }));
    ASSERT_TRUE(view);
    ASSERT_EQ(notifications().notifications().size(), 1u);
    // This raw pointer holds only while the notification is listed; it must not be read after the
    // close request below.
    const gw::Notification* posted = notifications().notifications().front().get();
    EXPECT_EQ(posted->message,
              korr::String("<b>ECU Is Secured</b><br/>Some data in the ECU will not be "
                           "read/write enabled."));
    ASSERT_EQ(posted->buttons.size(), 1u);
    EXPECT_EQ(posted->buttons[0].label, korr::String("Reconnect"));
    // Running the action directly must leave the notification listed, because the view is used
    // again just after to close it.
    posted->buttons[0].action();
    EXPECT_EQ(reconnects, 1);

    view->requestClose();
    EXPECT_TRUE(notifications().notifications().empty());
    EXPECT_FALSE(view) << "the view lives while the notification is listed";
}

// The user's close box on the toast: the view goes with the notification.
TEST_F(EcuEventWindowsTest, ANotificationClosedByItsToastTakesTheViewAlong)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 40), wxSize(900, 700));
    main->Show();
    korr::testing::pumpEvents();
    // Set before posting, as the test needs the notification to have a panel whose buttons it can
    // click.
    notifications().setMainWindow(main);
    int enabled = 0;
    std::vector<IMediatorDialogs::NotificationAction> actions;
    actions.emplace_back(korr::String("Enable Extended Limits"), [&enabled] { ++enabled; });
    korr::GuardedPtr<IMediatorWindow> view(
        windows.postNotification(korr::String("<b>Limits Exceeded</b>"), std::move(actions)));
    ASSERT_TRUE(view);
    ASSERT_EQ(notifications().notifications().size(), 1u);
    gw::NotificationPanel* panel = notifications().notifications().front()->panel.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->buttons().size(), 1u);
    txcore::testing::click(panel->buttons()[0]);
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(view) << "an action leaves the notification open";

    txcore::testing::click(panel->closeButton());
    EXPECT_TRUE(notifications().notifications().empty());
    EXPECT_FALSE(view);
    main->Destroy();
    korr::testing::pumpEvents();
}

// Through the mediator: once the user ended a window, the next event of its
// kind opens a new one.
TEST_F(EcuEventWindowsTest, TheMediatorOpensAnewOnceTheUserEndedAWindow)
{
    FakeHost host;
    FakeClock clock;
    EcuMediator mediator(host.appServices(), host, host, windows, clock.clock());

    // The status goes from clear to secured twice, with the notification removed in between. The
    // list is empty before the second pass, so a count of one at the end can only be a new
    // posting.
    const std::int64_t clear = 0x00, secured = 0x80;
    mediator.onSecurityStatus(&clear);
    mediator.onSecurityStatus(&secured);
    ASSERT_EQ(notifications().notifications().size(), 1u);
    notifications().remove(notifications().notifications().front());
    mediator.onSecurityStatus(&clear);
    mediator.onSecurityStatus(&secured);
    EXPECT_EQ(notifications().notifications().size(), 1u)
        << "posted again after the user closed it";

    constexpr std::uint32_t kConnected = 0x01, kSynchronised = 0x02, kOffline = 0x10;
    // Each round reports a connected state (0x03) and then the same with the off-line flag added
    // (0x13). The second round is the real check: a dialog appears again only if the mediator no
    // longer takes the first one for open.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mediator.onCommsStatusFlags(kConnected | kSynchronised);
        mediator.onCommsStatusFlags(kConnected | kSynchronised | kOffline);
        gw::TaskDialog* dialog = shownTaskDialog();
        ASSERT_NE(dialog, nullptr) << "the off-line dialog";
        // "Ignore", the box clear.
        txcore::testing::click(dialog->madeButtons.at(3));
        korr::testing::pumpEvents();
        EXPECT_EQ(shownTaskDialog(), nullptr);
    }
}

} // namespace
