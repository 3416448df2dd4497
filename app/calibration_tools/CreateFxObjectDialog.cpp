#include "app/calibration_tools/CreateFxObjectDialog.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/help/ContextHelp.h"
#include "app/help/HelpIdRegistry.h"
#include "app/script_tools/CodeEditor.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace {

String fxDialogText(const char* text)
{
    return translate(String(text));
}

} // namespace

CreateFxObjectDialog::CreateFxObjectDialog(wxWindow* parent)
    : gui::wx::Dialog(parent, fxDialogText("Create Function Object"),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
                      wxString("CreateFxObjectDialog"))
{
    auto* label = new wxStaticText(this, wxID_ANY, fxDialogText("Name"));
    name_ = new gui::wx::TextEdit(this, String());
    code_ = new txcore::CodeEditor(this);
    help_ = new wxButton(this, wxID_ANY, fxDialogText("&Help"));
    ok_ = new wxButton(this, wxID_OK, fxDialogText("&Ok"));
    cancel_ = new wxButton(this, wxID_CANCEL, fxDialogText("&Cancel"));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    nameRow->Add(name_, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(nameRow, 0, wxEXPAND | wxALL, 5);
    sizer->Add(code_, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(help_, 0);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0);
    buttons->AddSpacer(5);
    buttons->Add(cancel_, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    const auto& ids = helpIdRegistry.CreateFxObjectDialog;
    AssignHelpId(*ids.name, name_);
    AssignHelpId(*ids.code, code_);
    AssignHelpId(*ids.helpButton, help_);
    AssignHelpId(*ids.onButton, ok_);
    AssignHelpId(*ids.cancelButton, cancel_);

    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); });
    help_->Bind(wxEVT_BUTTON,
                [](wxCommandEvent&) { showContextHelp(kFunctionObjectsHelpTopic); });

    SetSize(gui::wx::scaleByDpi(this, 600, 600));
    CentreOnParent(wxBOTH);
}

CreateFxObjectDialog::~CreateFxObjectDialog() = default;

void CreateFxObjectDialog::setSession(ISession* session)
{
    owned_.reset();
    session_ = session;
    if (!session_)
        return;
    owned_ = std::make_unique<FxObject>(*session_);
    name_->setText(owned_->name());
    code_->setText(owned_->script());
}

void CreateFxObjectDialog::onOk()
{
    if (session_ && owned_) {
        ModelManager* manager = session_->modelManager();
        try {
            owned_->setName(name_->text());
        } catch (const Exception& e) {
            // The object keeps its name and stays the dialog's; the user
            // corrects the name and presses OK again.
            gui::wx::showError(String(e.what()), wxOK, this);
            return;
        }
        owned_->setScript(code_->text());
        if (manager)
            manager->addUserObject(std::move(owned_));
    }
    if (IsModal())
        endModal(wxID_OK);
    else
        Close();
}

} // namespace korr
