/*
 * Tests how a dialog ends: by code, button, Escape or a close request, modal or modeless, with and
 * without destroyOnClose. A small watcher records the accepted, rejected and closed signals in
 * order and tells whether the dialog is gone. Top-level windows are deleted only at idle time, so
 * the tests run idle processing by hand to finish a deletion. A dialog that survives its checks is
 * destroyed explicitly, since the watcher does not own it.
 */
#include "gui/widgets/Dialog.h"

#include "core/foundation/base/GuardedObject.h"
#include "testing/TestSupport.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A dialog whose signals are written to a log.
struct Watched
{
    // The slots capture this, so a Watched must stay where it was built and must outlive any
    // signal its dialog can still emit.
    explicit Watched(wxWindow* parent, bool destroyOnClose = false)
        : dialog(new Dialog(parent, "dialog")), guard(dialog)
    {
        dialog->destroyOnClose = destroyOnClose;
        dialog->accepted.connect([this] { log.push_back("accepted"); });
        dialog->rejected.connect([this] { log.push_back("rejected"); });
        dialog->closed.connect([this] { log.push_back("closed"); });
    }
    // Destroyed, or waiting for the GUI library's deletion of top-level
    // windows at the next idle time.
    bool destroyed() const { return !guard || wxPendingDelete.Member(dialog); }

    // Declared before guard, which is initialized from it. The pointer dangles once the dialog is
    // deleted, so check guard before following it.
    Dialog* dialog;
    GuardedPtr<Dialog> guard;
    std::vector<std::string> log;
};

struct DialogFixture : ::testing::Test
{
    DialogFixture() : frame(new wxFrame(nullptr, wxID_ANY, "owner")) {}
    // Destroy only queues the frame for deletion; the idle pass carries it out now, so no window
    // leaks into the next test.
    ~DialogFixture() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
};

} // namespace

TEST_F(DialogFixture, EndingModalOrModelessWithOrWithoutDestroyOnClose)
{
    struct Case
    {
        bool modal;
        bool destroyOnClose;
        int code;
        std::vector<std::string> log;
        bool destroyed;
    };
    // A code other than OK and Cancel, here wxID_YES, emits neither accepted nor rejected. A modal
    // dialog survives its end even with destroyOnClose, and emits no closed.
    const Case cases[] = {
        {true, false, wxID_OK, {"accepted"}, false},
        {true, false, wxID_CANCEL, {"rejected"}, false},
        {true, false, wxID_YES, {}, false},
        {true, true, wxID_CANCEL, {"rejected"}, false},
        {false, false, wxID_OK, {"accepted"}, false},
        {false, false, wxID_CANCEL, {"rejected"}, false},
        {false, false, wxID_YES, {}, false},
        // Hiding a shown destroyOnClose dialog requests a close, which emits
        // closed and destroys it.
        {false, true, wxID_OK, {"accepted", "closed"}, true},
        {false, true, wxID_CANCEL, {"rejected", "closed"}, true},
        {false, true, wxID_YES, {"closed"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "modal " << c.modal << " destroyOnClose "
                                          << c.destroyOnClose << " code " << c.code);
        Watched w(frame, c.destroyOnClose);
        if (c.modal) {
            // ShowModal blocks until the dialog ends, so the ending call has to be queued first
            // and then runs inside the modal loop. Capturing w by reference works because w
            // outlives that loop.
            wxTheApp->CallAfter([&w, code = c.code] { w.dialog->endModal(code); });
            EXPECT_EQ(w.dialog->ShowModal(), c.code);
        } else {
            w.dialog->Show();
            w.dialog->endModal(c.code);
            // With destroyOnClose the dialog may already be deleted here. If it merely awaits
            // deletion, the object is still valid and can be queried.
            if (w.guard) {
                EXPECT_FALSE(w.dialog->IsShown());
                EXPECT_EQ(w.dialog->GetReturnCode(), c.code);
            }
        }
        EXPECT_EQ(w.log, c.log);
        EXPECT_EQ(w.destroyed(), c.destroyed);
        if (w.guard) {
            EXPECT_FALSE(w.dialog->ending());
            if (!w.destroyed())
                w.dialog->Destroy();
        }
        // Carries out the pending deletion while w still exists, so the next case starts without
        // the previous dialog.
        wxTheApp->ProcessIdle();
    }
}

TEST_F(DialogFixture, ANestedEndIsIgnored)
{
    Watched w(frame);
    // The theme's button face and text, also without an application object.
    EXPECT_EQ(w.dialog->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(w.dialog->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // This slot runs while endModal(wxID_OK) is still at work. The inner call must have no effect:
    // no "rejected" in the log, and the return code stays wxID_OK.
    w.dialog->accepted.connect([&w] { w.dialog->endModal(wxID_CANCEL); });
    w.dialog->Show();
    w.dialog->endModal(wxID_OK);
    EXPECT_EQ(w.log, std::vector<std::string>{"accepted"});
    EXPECT_EQ(w.dialog->GetReturnCode(), wxID_OK);
    // Shown again, it can be ended again.
    w.dialog->Show();
    // Showing the dialog clears the mark that its end was signalled; otherwise the following
    // reject would be ignored like a nested end.
    EXPECT_FALSE(w.dialog->closingSignalled());
    w.dialog->reject();
    EXPECT_EQ(w.log, (std::vector<std::string>{"accepted", "rejected"}));
    w.dialog->Destroy();
}

TEST_F(DialogFixture, ASlotMayDestroyTheDialog)
{
    Watched w(frame);
    // A plain delete frees the dialog while reject is still on the call stack, so the ending code
    // must not touch the object after emitting unless it has checked that it survived.
    w.dialog->rejected.connect([&w] { delete w.dialog; });
    w.dialog->Show();
    w.dialog->reject();
    EXPECT_FALSE(w.guard);
}

namespace {

// Fails or passes validation and counts transfers.
class CountingValidator : public wxValidator
{
public:
    CountingValidator(bool valid, int* transfers) : valid_(valid), transfers_(transfers) {}
    wxObject* Clone() const override { return new CountingValidator(*this); }
    bool Validate(wxWindow*) override { return valid_; }
    bool TransferFromWindow() override
    {
        ++*transfers_;
        return true;
    }
    bool TransferToWindow() override { return true; }

private:
    bool valid_;
    // Points to the test's counter because SetValidator stores a clone: all clones count into the
    // same integer, which a member counter would not allow.
    int* transfers_;
};

// Sends the event straight to the dialog, so no button with that id has to exist; the id alone
// decides what happens.
void click(Dialog* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog);
    dialog->ProcessWindowEvent(event);
}

} // namespace

TEST_F(DialogFixture, ButtonsOkApplyAndCancel)
{
    for (bool valid : {true, false}) {
        Watched w(frame);
        int transfers = 0;
        auto* field = new wxTextCtrl(w.dialog, wxID_ANY);
        field->SetValidator(CountingValidator(valid, &transfers));
        w.dialog->Show();
        // Apply validates first and transfers only on success, hence one transfer or none. Either
        // way the dialog stays open and emits nothing.
        click(w.dialog, wxID_APPLY);
        EXPECT_TRUE(w.dialog->IsShown());
        EXPECT_EQ(transfers, valid ? 1 : 0);
        EXPECT_TRUE(w.log.empty());
        w.dialog->Destroy();
    }

    // The affirmative id accepts; Cancel rejects while the escape id is unset.
    Watched w(frame);
    w.dialog->Show();
    click(w.dialog, wxID_OK);
    w.dialog->Show();
    click(w.dialog, wxID_CANCEL);
    EXPECT_EQ(w.log, (std::vector<std::string>{"accepted", "rejected"}));
    // With another escape id, Cancel is left to the button's own handlers.
    w.dialog->SetEscapeId(wxID_CLOSE);
    // Cancel now leaves the dialog shown and the log unchanged, while wxID_CLOSE takes over its
    // role and adds the second "rejected".
    w.dialog->Show();
    click(w.dialog, wxID_CANCEL);
    EXPECT_TRUE(w.dialog->IsShown());
    click(w.dialog, wxID_CLOSE);
    EXPECT_EQ(w.log, (std::vector<std::string>{"accepted", "rejected", "rejected"}));
    w.dialog->Destroy();
}

namespace {

class KeepsEscape : public Dialog
{
public:
    using Dialog::Dialog;
    // Returning false declines the key, so the dialog neither rejects nor consumes it.
    bool handleEscape() override { return false; }
};

wxKeyEvent escapeKey(wxWindow* window)
{
    // The toolkit sends this hook event before normal key handling, which lets a dialog see Escape
    // ahead of the focused control.
    wxKeyEvent key = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(window);
    return key;
}

} // namespace

TEST_F(DialogFixture, EscapeRejectsUnlessTheDialogKeepsIt)
{
    Watched w(frame);
    w.dialog->Show();
    wxKeyEvent key = escapeKey(w.dialog);
    w.dialog->ProcessWindowEvent(key);
    EXPECT_EQ(w.log, std::vector<std::string>{"rejected"});
    // The key was consumed, so no ordinary key events may follow for it.
    EXPECT_FALSE(key.IsNextEventAllowed());
    w.dialog->Destroy();

    auto* keeps = new KeepsEscape(frame, "keeps");
    GuardedPtr<Dialog> guard(keeps);
    int rejected = 0;
    keeps->rejected.connect([&] { ++rejected; });
    keeps->Show();
    wxKeyEvent kept = escapeKey(keeps);
    keeps->ProcessWindowEvent(kept);
    EXPECT_EQ(rejected, 0);
    EXPECT_TRUE(keeps->IsShown());
    // The focused control receives the key.
    EXPECT_TRUE(kept.IsNextEventAllowed());
    keeps->Destroy();
}

TEST_F(DialogFixture, ClosingWhileEnding)
{
    // The close box: reject, then (destroyOnClose) closed and destroyed.
    {
        Watched w(frame, true);
        w.dialog->Show();
        w.dialog->Close(false);
        EXPECT_EQ(w.log, (std::vector<std::string>{"rejected", "closed"}));
        EXPECT_TRUE(w.destroyed());
        wxTheApp->ProcessIdle();
    }
    // A close that cannot be vetoed, arriving while the dialog ends, destroys
    // it without destroyOnClose.
    {
        Watched w(frame);
        // The forced close arrives after "accepted" was emitted but before the dialog has finished
        // ending. It must add only "closed", not a second outcome such as "rejected".
        w.dialog->accepted.connect([&w] { w.dialog->Close(true); });
        w.dialog->Show();
        w.dialog->accept();
        EXPECT_EQ(w.log, (std::vector<std::string>{"accepted", "closed"}));
        EXPECT_TRUE(w.destroyed());
        wxTheApp->ProcessIdle();
    }
    // Hiding a modeless dialog without destroyOnClose requests no close.
    {
        Watched w(frame);
        w.dialog->Show();
        // Hiding directly bypasses accept and reject, so no outcome is signalled either and the
        // log stays empty.
        w.dialog->Hide();
        EXPECT_TRUE(w.log.empty());
        w.dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}
