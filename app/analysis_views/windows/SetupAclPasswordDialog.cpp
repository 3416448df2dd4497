/*
 * Puts the password model into a window with two text fields, one visible at a time. Typing and
 * the check box change the model first and then call mirror(), which brings the OK button, the
 * fields and the error line into step with it. pressOk() asks the model for the right and either
 * ends the dialog or mirrors the refusal. The prompt function wraps one modal run and answers from
 * the model, not from the dialog's return code.
 */
#include "app/analysis_views/windows/SetupAclPasswordDialog.h"

#include "gui/graphics/LoadIcon.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace lumo {

namespace {

wxString tr(const char* text)
{
    return wxString(korr::translate(korr::String(text)));
}

} // namespace

SetupAclPasswordDialog::SetupAclPasswordDialog(wxWindow* parent, SetupAclInterface& access,
                                               std::string right)
    : wxDialog(parent, wxID_ANY, tr(SetupAclPasswordModel::kTitleText)),
      model_(access, std::move(right))
{
    const int border = FromDIP(8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    // The pictures of the theme, at the window's scale.
    head->Add(new wxStaticBitmap(this, wxID_ANY,
                                 korr::gui::wx::loadIconBundle(SetupAclPasswordModel::kLockImage)),
              0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    message_ = new wxStaticText(this, wxID_ANY, tr(SetupAclPasswordModel::kMessageText));
    head->Add(message_, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(head, 0, wxEXPAND | wxALL, border);

    auto* field = new wxBoxSizer(wxHORIZONTAL);
    field->Add(new wxStaticText(this, wxID_ANY, tr(SetupAclPasswordModel::kPasswordLabel)), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    masked_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                             FromDIP(wxSize(220, -1)), wxTE_PASSWORD);
    plain_ =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    plain_->Hide();
    field->Add(masked_, 1, wxALIGN_CENTER_VERTICAL);
    field->Add(plain_, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    show_ = new wxCheckBox(this, wxID_ANY, tr(SetupAclPasswordModel::kShowPasswordLabel));
    top->Add(show_, 0, wxALL, border);

    auto* error = new wxBoxSizer(wxHORIZONTAL);
    errorPicture_ = new wxStaticBitmap(
        this, wxID_ANY, korr::gui::wx::loadIconBundle(SetupAclPasswordModel::kErrorImage));
    errorText_ = new wxStaticText(this, wxID_ANY, tr(SetupAclPasswordModel::errorText()));
    error->Add(errorPicture_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border / 2);
    error->Add(errorText_, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(error, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    // Hidden before the sizer is fitted, so the dialog starts without room for the error line;
    // mirror() fits it again when the line appears.
    errorPicture_->Hide();
    errorText_->Hide();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    ok_ = new wxButton(this, wxID_OK, "OK");
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(top);

    for (wxTextCtrl* text : {masked_, plain_}) {
        text->Bind(wxEVT_TEXT, [this, text](wxCommandEvent&) {
            // While mirror() copies text between the fields, a text event must not reach the model
            // as if it were typed.
            if (syncing_)
                return;
            model_.setPassword(korr::String(text->GetValue()));
            mirror();
        });
    }
    show_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        model_.setShowPassword(event.IsChecked());
        mirror();
    });
    // The event is not skipped: the default OK handling of wxDialog would otherwise close the
    // window even after a refusal.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pressOk(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The model learns of the cancel before the modal loop ends. EndModal() may be called
            // only in a modal run; otherwise just the return code is set.
            model_.cancel();
            if (IsModal())
                EndModal(wxID_CANCEL);
            else
                SetReturnCode(wxID_CANCEL);
        },
        wxID_CANCEL);
    mirror();
}

bool showSetupAclPasswordPrompt(SetupAclInterface& access, const std::string& right,
                                const korr::String& promptText)
{
    SetupAclPasswordDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, access, right);
    // An empty text keeps the model's message. The dialog is fitted to a new one before it is
    // centred, since centring depends on the size.
    if (!promptText.empty()) {
        dialog.message().SetLabel(wxString(promptText));
        dialog.Fit();
    }
    dialog.CentreOnParent();
    dialog.ShowModal();
    return dialog.model().endedWithOk();
}

SetupAclPasswordDialog::~SetupAclPasswordDialog()
{
    // The fields' texts are secrets too.
    syncing_ = true;
    // Both are emptied, since the hidden field can still hold the text it had when it was last
    // shown.
    masked_->ChangeValue(wxEmptyString);
    plain_->ChangeValue(wxEmptyString);
}

wxTextCtrl& SetupAclPasswordDialog::passwordField() const
{
    return model_.masked() ? *masked_ : *plain_;
}

void SetupAclPasswordDialog::pressOk()
{
    if (model_.ok()) {
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
        return;
    }
    mirror();
}

void SetupAclPasswordDialog::mirror()
{
    ok_->Enable(model_.okEnabled());
    const bool masked = model_.masked();
    // The names give the wanted state, not the present one: at a swap, `hidden` is still visible
    // and holds the typed text. With "abc" in the masked field, ticking the box makes the plain
    // field `shown`; it gets "abc" before the masked one is hidden. Between swaps the hidden field
    // is not updated, so read the text through passwordField().
    wxTextCtrl* shown = masked ? masked_ : plain_;
    wxTextCtrl* hidden = masked ? plain_ : masked_;
    if (!shown->IsShown() || hidden->IsShown()) {
        syncing_ = true;
        shown->ChangeValue(hidden->GetValue());
        syncing_ = false;
        hidden->Hide();
        shown->Show();
        Layout();
    }
    const bool refused = model_.errorShown();
    // The window is fitted only when the error line comes or goes, not at each key.
    if (refused != errorText_->IsShown()) {
        errorPicture_->Show(refused);
        errorText_->Show(refused);
        Layout();
        Fit();
    }
    if (refused && model_.attentionRequested() && model_.passwordSelected()) {
        // The toolkit's request needs a running event loop (none before the
        // main loop and in tests): then the dialog is only raised.
        Raise();
        if (wxEventLoopBase::GetActive())
            RequestUserAttention(wxUSER_ATTENTION_ERROR);
        // With the whole text selected, the next key typed replaces the refused password.
        shown->SetFocus();
        shown->SelectAll();
    }
}

} // namespace lumo
