#pragma once
// lumo::SetupAclPasswordDialog: the password prompt of a protected log
// ("Password Required"), the window over lumo::SetupAclPasswordModel: the
// lock picture and message, the masked password field with "Show Password"
// (two fields, one masked, the shown one follows the box), OK enabled only
// with a password, and the error line ("Invalid password" with its picture)
// hidden until a password is refused; a refusal flashes the dialog and
// selects the whole text. The password is never logged.
//
// Main thread only.
#include "analysis/logdata/SetupAclPasswordModel.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxSizer;

namespace lumo {

// The access prompt of protected logs (AnalysisServices::accessPrompt):
// the dialog, modal over the program's top window; a prompt text, when
// given, replaces the message. True when the right was granted.
bool showSetupAclPasswordPrompt(SetupAclInterface& access, const std::string& right,
                                const korr::String& promptText);

class SetupAclPasswordDialog : public wxDialog
{
public:
    SetupAclPasswordDialog(wxWindow* parent, SetupAclInterface& access, std::string right);
    ~SetupAclPasswordDialog() override;

    SetupAclPasswordModel& model() { return model_; }
    // The field the user types in now (masked or shown).
    wxTextCtrl& passwordField() const;
    wxCheckBox& showPasswordBox() const { return *show_; }
    wxButton& okButton() const { return *ok_; }
    wxStaticText& errorLine() const { return *errorText_; }
    wxStaticBitmap& errorPicture() const { return *errorPicture_; }
    wxStaticText& message() const { return *message_; }

    // The OK button's press: the dialog ends with OK when the password is
    // granted, else it shows the refusal.
    void pressOk();
    // The model's state mirrored into the window.
    void mirror();

private:
    SetupAclPasswordModel model_;
    wxStaticText* message_ = nullptr;
    wxTextCtrl* masked_ = nullptr;
    wxTextCtrl* plain_ = nullptr;
    wxCheckBox* show_ = nullptr;
    wxButton* ok_ = nullptr;
    wxStaticBitmap* errorPicture_ = nullptr;
    wxStaticText* errorText_ = nullptr;
    bool syncing_ = false;
};

} // namespace lumo
