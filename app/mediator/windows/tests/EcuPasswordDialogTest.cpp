/*
 * Drives the ECU password dialog by setting its edits and clicking its buttons, then checks which
 * choice, password and return code come out in each mode. Most tests build the dialog through the
 * fixture, which watches it through a weak reference and destroys it afterwards; one goes through
 * the mediator's windows instead, with a modal runner giving the answers. Deleting a top-level
 * window is deferred, so Destroy is followed by an idle pass before the objects the dialog was
 * built with go away.
 */
#include "app/mediator/windows/EcuPasswordDialog.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>

namespace {

using korr::String;
using txcore::EcuPasswordDialog;

class EcuPasswordDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The weak reference turns null once the window is deleted, so a test that has already
        // destroyed its dialog and run the idle pass skips this.
        if (dialog)
            dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Points `dialog` at the new window without destroying an earlier one, so a test that builds
    // several must destroy each before the next call.
    EcuPasswordDialog* make(int mode, vellora::Ecu* ecu = nullptr)
    {
        dialog = new EcuPasswordDialog(nullptr, String("ECU Secured - Bench"), mode, ecu);
        dialog->Show();
        return dialog;
    }
    // Hands the key event straight to the window's handler, so the result does not depend on which
    // window has the keyboard focus.
    static void escape(wxWindow* window)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxWeakRef<EcuPasswordDialog> dialog;
};

TEST_F(EcuPasswordDialogTest, AnInvalidModeFailsConstruction)
{
    try {
        EcuPasswordDialog bad(nullptr, String("x"), 2, nullptr);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "EcuPasswordDialog: Invalid mode");
    }
}

TEST_F(EcuPasswordDialogTest, SetModeShowsTheMismatchAndAcceptsOnlyAnEqualNonEmptyPassword)
{
    make(EcuPasswordDialog::setPassword);
    ASSERT_NE(dialog->confirmEdit(), nullptr);
    EXPECT_EQ(dialog->clearButton(), nullptr);
    EXPECT_EQ(dialog->channelsButton(), nullptr);
    // Two empty edits match: OK is enabled but does not accept.
    EXPECT_FALSE(dialog->mismatchLabel()->IsShown());
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    txcore::testing::click(dialog->okButton());
    EXPECT_FALSE(dialog->ending());

    // "abc" against an empty confirmation already differs, so the label and the button follow the
    // text without any click.
    dialog->passwordEdit()->SetValue(String("abc"));
    EXPECT_TRUE(dialog->mismatchLabel()->IsShown());
    EXPECT_FALSE(dialog->okButton()->IsEnabled());
    // Same length, different last letter: the contents are compared, not just the lengths.
    dialog->confirmEdit()->SetValue(String("abd"));
    EXPECT_TRUE(dialog->mismatchLabel()->IsShown());
    dialog->confirmEdit()->SetValue(String("abc"));
    EXPECT_FALSE(dialog->mismatchLabel()->IsShown());
    EXPECT_TRUE(dialog->okButton()->IsEnabled());

    txcore::testing::click(dialog->okButton());
    // An accepted dialog may still be ending or may already be hidden, so either counts. Its
    // choice and password stay readable because the window lives until TearDown.
    EXPECT_TRUE(dialog->ending() || !dialog->IsShown());
    EXPECT_EQ(dialog->choice(), EcuPasswordDialog::ok);
    EXPECT_EQ(dialog->password(), String("abc"));
}

TEST_F(EcuPasswordDialogTest, NoSeventhCharacterAndBothEditsHideWhatIsTyped)
{
    make(EcuPasswordDialog::setPassword);
    for (korr::gui::wx::TextEdit* edit : {dialog->passwordEdit(), dialog->confirmEdit()}) {
        EXPECT_TRUE(edit->isPasswordMode());
        edit->SetFocus();
        // Typed one character at a time, as from the keyboard.
        for (const char* key : {"1", "2", "3", "4", "5", "6", "7"})
            edit->WriteText(String(key));
        // The seventh insertion is dropped and the first six characters stay as they were.
        EXPECT_EQ(edit->GetValue(), "123456");
    }
}

TEST_F(EcuPasswordDialogTest, UnlockModeButtonsGiveTheirChoices)
{
    // `clear` picks the button to click. Channels-only without `clear` is missing from the table
    // because that dialog has no channels button.
    struct Case
    {
        bool channelsOnly;
        bool clear;
        EcuPasswordDialog::Choice choice;
    };
    for (const Case& c : {Case{false, true, EcuPasswordDialog::clearCalibration},
                          Case{false, false, EcuPasswordDialog::viewChannelsOnly},
                          Case{true, true, EcuPasswordDialog::clearCalibration}}) {
        SCOPED_TRACE(int(c.choice));
        vellora::Ecu ecu(nullptr);
        auto vdf = std::make_shared<vellora::Vdf>();
        vdf->isChannelsOnly = c.channelsOnly;
        ecu.setDefinition(vdf.get());
        make(EcuPasswordDialog::unlock, &ecu);
        EXPECT_EQ(dialog->confirmEdit(), nullptr);
        ASSERT_NE(dialog->clearButton(), nullptr);
        EXPECT_EQ(dialog->channelsButton() == nullptr, c.channelsOnly)
            << "a channels-only definition offers no channels button";
        txcore::testing::click(c.clear ? dialog->clearButton() : dialog->channelsButton());
        EXPECT_EQ(dialog->choice(), c.choice);
        // Both buttons end with the same return code, so the choice is what tells them apart.
        EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
        // The dialog was given a pointer to `ecu`, so it is deleted within the iteration, while
        // `ecu` still exists.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        // `vdf` is declared after `ecu` and so is destroyed first; its pointer is taken out of
        // `ecu` before that happens.
        ecu.setDefinition(nullptr);
    }
}

TEST_F(EcuPasswordDialogTest, UnlockModeKeepsOkEnabledButRefusesAnEmptyPasswordAndEscapeCancels)
{
    make(EcuPasswordDialog::unlock);
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    txcore::testing::click(dialog->okButton());
    EXPECT_FALSE(dialog->ending());
    // Typed text does not turn Escape into an acceptance.
    dialog->passwordEdit()->SetValue(String("secret"));
    escape(dialog);
    EXPECT_EQ(dialog->choice(), EcuPasswordDialog::cancelled);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
}

// Through the mediator's windows: the answer carries the choice, the
// password and the box.
TEST_F(EcuPasswordDialogTest, TheMediatorsWindowsAnswerWhatWasTyped)
{
    // The runner must be installed before the question is asked. It receives the dialog, fills it
    // in and supplies the return code; a dialog of another type would make the reference cast
    // throw.
    const korr::gui::wx::ModalRunnerHook::Scope runner([](wxDialog& shown) {
        auto& asked = dynamic_cast<EcuPasswordDialog&>(shown);
        EXPECT_EQ(asked.GetTitle(), "Set Password - Bench");
        asked.passwordEdit()->SetValue(String("a1b2"));
        asked.confirmEdit()->SetValue(String("a1b2"));
        asked.defaultCheck()->SetValue(true);
        txcore::testing::click(asked.okButton());
        return asked.GetReturnCode();
    });
    txcore::MediatorWindows windows;
    const EcuPasswordAnswer answer = windows.askEcuPassword(
        EcuPasswordAnswer::SetPassword, String("Set Password - Bench"), nullptr);
    EXPECT_EQ(answer.choice, 0);
    EXPECT_EQ(answer.password, String("a1b2"));
    EXPECT_TRUE(answer.setAsDefault);
}

// Both modes in the light and dark themes at 100 % and 150 %: every control
// inside the dialog at its full height.
TEST_F(EcuPasswordDialogTest, Screenshots)
{
    // Two modes by four combinations give eight pictures; mode 1, dark, at 150 % becomes
    // ecu-password-set-dark-150.png.
    for (const int mode : {0, 1})
        for (const auto& [dark, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
            const std::string name = std::string("ecu-password-") + (mode ? "set" : "unlock") +
                                     (dark ? "-dark" : "") + (percent == 150 ? "-150" : "") +
                                     ".png";
            SCOPED_TRACE(name);
            // Scale and theme are set before the dialog is built and last until it is deleted at
            // the end of the loop body.
            korr::testing::DisplayScale scale(percent);
            korr::testing::ThemeScope theme(dark ? 1 : 0);
            make(mode);
            if (mode == 1) {
                // Unequal texts bring up the mismatch label, so it is pictured and measured too.
                dialog->passwordEdit()->SetValue(String("abc"));
                dialog->confirmEdit()->SetValue(String("ab"));
            }
            dialog->Move(40, 40);
            txcore::testing::screenshot(dialog, name);
            // Child rectangles are relative to the client area, so a rectangle at the origin with
            // the client size compares with them directly.
            const wxRect client(dialog->GetClientSize());
            for (wxWindow* child : dialog->GetChildren()) {
                if (!child->IsShown())
                    continue;
                EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetName().ToStdString();
                EXPECT_GE(child->GetSize().y, child->GetBestSize().y)
                    << child->GetName().ToStdString();
            }
            dialog->Destroy();
            wxTheApp->ProcessIdle();
        }
}

} // namespace
