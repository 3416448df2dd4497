// The password prompt of a protected log under the test display: its texts,
// OK only with a password, a refusal that shows the error line and selects
// the text, the shown password following the box, and a granting password
// ending the dialog with OK; a screenshot of the refusal.
#include "app/analysis_views/windows/SetupAclPasswordDialog.h"

#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logdata/SetupAclPasswordModel.h"
#include "analysis/logs/SetupAccessList.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace setupaclpassworddialogtest {

// Grants "view_log" to the password "secret".
class PasswordAccess : public lumo::SetupAclInterface
{
public:
    // Access control is on, but the queries that take no credentials all refuse. A grant can
    // therefore come only through makeCredentials and isGrantedWith, the path the dialog has to
    // take.
    bool hasAccessControl() const override { return true; }
    bool grantsByDefault(const std::string&) const override { return false; }
    lumo::SetupAclGroup groupEntry(const korr::String&) const override { return {}; }
    bool grantsToGroup(const std::string&, const korr::String&) const override { return false; }
    bool hasGroup(const korr::String&) const override { return false; }
    bool currentUserListed() const override { return false; }
    bool isGranted(const std::string&) const override { return false; }
    void removeAccessControl() override {}
    bool copyAccessControlFrom(lumo::SetupAclInterface&) override { return false; }
    bool copyAccessControlTo(lumo::SetupAclInterface&) const override { return false; }
    bool sameAccessControl(const lumo::SetupAclInterface&) const override { return false; }
    lumo::SetupCredentials makeCredentials(const std::string& password) const override
    {
        lumo::SetupCredentials c;
        // The password goes into the middle text with a prefix, and isGrantedWith reads that same
        // place, so the two must change together. "wrong" becomes "key:wrong" and is refused.
        c.texts = {"user", "key:" + password, "token"};
        return c;
    }
    bool isGrantedWith(const std::string& right, const lumo::SetupCredentials& c) const override
    {
        return right == "view_log" && c.texts[1] == "key:secret";
    }
};

class SetupAclPasswordDialogTest : public ::testing::Test
{
protected:
    // Credentials are kept outside the fixture. Clearing them before and after keeps a password
    // granted in one test from answering for the next.
    void SetUp() override { lumo::forgetCredentials(); }
    void TearDown() override { lumo::forgetCredentials(); }

    void typeInto(wxTextCtrl& field, const char* text)
    {
        field.SetValue(text); // sends the text event
    }

    // Declared as a member so that it is there before a test builds its dialog and loads pictures,
    // and outlives dialogs local to the test body.
    korr::gui::wx::ProgramGraphicsScope images;
    PasswordAccess access;
};

TEST_F(SetupAclPasswordDialogTest, ARefusalShowsTheErrorAndAGrantingPasswordEndsWithOk)
{
    lumo::SetupAclPasswordDialog dialog(nullptr, access, "view_log");
    // Shown without a modal loop, so the test carries on and drives the dialog itself; the outcome
    // is read from the model and the return code.
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Password Required");
    EXPECT_FALSE(dialog.okButton().IsEnabled()) << "no password yet";
    EXPECT_FALSE(dialog.errorLine().IsShown());
    EXPECT_FALSE(dialog.errorPicture().IsShown());
    EXPECT_TRUE(dialog.passwordField().HasFlag(wxTE_PASSWORD));

    typeInto(dialog.passwordField(), "wrong");
    EXPECT_TRUE(dialog.okButton().IsEnabled());
    dialog.pressOk();
    EXPECT_FALSE(dialog.model().ended());
    EXPECT_TRUE(dialog.okButton().IsEnabled()) << "the text stays";
    EXPECT_TRUE(dialog.errorLine().IsShown());
    EXPECT_EQ(dialog.errorLine().GetLabel(), "Invalid password");
    // Neither start value can pass the checks below, so 0 and 5, the length of "wrong", must come
    // from the field.
    long from = -1;
    long to = -1;
    dialog.passwordField().GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5) << "the whole text selected";
    // Refresh only marks the window for painting; Update paints it now, so the picture has the
    // error line.
    dialog.Refresh();
    dialog.Update();
    const wxImage shot = korr::testing::settledCapture(&dialog);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(
        shot.IsOk() &&
        shot.SaveFile(wxString(korr::testing::screenshotPath("password_refused.png").string()),
                      wxBITMAP_TYPE_PNG));

    // Shown: the plain field takes the text; emptied, OK goes off.
    dialog.showPasswordBox().SetValue(true);
    // Unlike a text field's SetValue, a check box's SetValue sends no event, so the click's event
    // is built by hand, with 1 for checked.
    wxCommandEvent toggle(wxEVT_CHECKBOX, dialog.showPasswordBox().GetId());
    toggle.SetInt(1);
    toggle.SetEventObject(&dialog.showPasswordBox());
    dialog.showPasswordBox().ProcessWindowEvent(toggle);
    // The field is fetched anew after the toggle, since the one in use is now unmasked; a
    // reference kept from before could mean the masked one.
    EXPECT_FALSE(dialog.passwordField().HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(dialog.passwordField().GetValue(), "wrong");
    typeInto(dialog.passwordField(), "");
    EXPECT_FALSE(dialog.okButton().IsEnabled());
    dialog.pressOk();
    EXPECT_FALSE(dialog.model().ended()) << "a disabled OK does nothing";

    // The grant is tried with the password shown, so OK must read the field now in use.
    typeInto(dialog.passwordField(), "secret");
    dialog.pressOk();
    EXPECT_TRUE(dialog.model().endedWithOk());
    EXPECT_EQ(dialog.model().answer(), korr::DialogAnswer::Ok);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

// The lock and the error pictures are the theme's: drawn for a dark
// background in the dark theme (not the light theme's drawing).
TEST_F(SetupAclPasswordDialogTest, ThePicturesAreTheThemes)
{
    // Indexed by mode, 0 light and 1 dark. The bitmaps are kept outside the loop to be compared
    // after both dialogs are gone.
    wxBitmap lockIn[2];
    wxBitmap errorIn[2];
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "dark" : "light");
        const korr::testing::ThemeScope theme(mode);
        auto* dialog = new lumo::SetupAclPasswordDialog(nullptr, access, "view_log");
        wxStaticBitmap* lock = nullptr;
        // The lock is taken to be the first static bitmap among the children, so it must be
        // created before the error picture for this search to find it.
        for (wxWindow* child : dialog->GetChildren())
            if (auto* picture = dynamic_cast<wxStaticBitmap*>(child); picture && !lock)
                lock = picture;
        ASSERT_NE(lock, nullptr);
        lockIn[mode] = lock->GetBitmap();
        errorIn[mode] = dialog->errorPicture().GetBitmap();
        // Compared while the theme is still in force, because loadIcon has to give that theme's
        // drawing for the same window.
        EXPECT_TRUE(korr::testing::samePixels(
            lockIn[mode],
            korr::gui::wx::loadIcon(lumo::SetupAclPasswordModel::kLockImage).bitmap(dialog)));
        EXPECT_TRUE(korr::testing::samePixels(
            errorIn[mode],
            korr::gui::wx::loadIcon(lumo::SetupAclPasswordModel::kErrorImage).bitmap(dialog)));
        dialog->Destroy();
    }
    // Without these two checks the test would also pass if both themes shared one drawing.
    EXPECT_FALSE(korr::testing::samePixels(lockIn[0], lockIn[1]));
    EXPECT_FALSE(korr::testing::samePixels(errorIn[0], errorIn[1]));
}

TEST_F(SetupAclPasswordDialogTest, ThePromptRunsTheDialogModallyWithItsText)
{
    for (const char* typed : {"secret", "wrong"}) {
        bool seen = false;
        // Queued before the prompt, which blocks: the call runs inside the modal loop. Capturing
        // by reference works because seen and typed live until the prompt has returned.
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<lumo::SetupAclPasswordDialog*>(window);
                // Passes over other top level windows, and password dialogs that are not running
                // modally, such as one still waiting to be deleted.
                if (!dialog || !dialog->IsModal())
                    continue;
                seen = true;
                EXPECT_EQ(dialog->message().GetLabel(), "Open run.stf");
                dialog->passwordField().SetValue(typed);
                dialog->pressOk();
                // After "wrong" the dialog stays open and has to be cancelled, or the prompt would
                // never return. After "secret" it has already ended, and must not be ended twice.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            }
        });
        const bool granted =
            lumo::showSetupAclPasswordPrompt(access, "view_log", korr::String("Open run.stf"));
        // Without this, a prompt that returned false without showing a dialog would pass for
        // "wrong". It also holds that the grant in the first round does not spare the second its
        // dialog.
        EXPECT_TRUE(seen);
        EXPECT_EQ(granted, std::string(typed) == "secret") << typed;
    }
}

} // namespace setupaclpassworddialogtest
