/*
 * Builds a small window with a label and a Cancel button, whose click is passed to the script
 * through a guarded pointer.
 */
#include "app/scripting/AsyncScriptCancelDialog.h"

#include "app/scripting/AsyncScript.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

AsyncScriptCancelDialog::AsyncScriptCancelDialog(wxWindow* parent, AsyncScript& script)
    : korr::gui::wx::Dialog(parent, korr::translate("Script"),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      script_(&script)
{
    auto* label = new wxStaticText(this, wxID_ANY, korr::translate("Running script..."));
    cancel_ = new wxButton(this, wxID_ANY, korr::translate("Cancel"));
    korr::AssignHelpId(korr::defineHelpId("AsyncScriptCancelDialog/newButton"), cancel_);
    // Capturing `this` holds because the button is a child of the dialog and is destroyed with it.
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onCancel(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 1, wxALIGN_CENTER | wxALL, 8);
    sizer->Add(cancel_, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    SetSize(korr::gui::wx::scaleByDpi(this, 200, 100));
    CentreOnParent();
}

void AsyncScriptCancelDialog::onCancel()
{
    // The window can outlast its script, since its destruction may be deferred; the click then
    // does nothing. The dialog stays open after a click, until the script drops it.
    if (AsyncScript* script = script_.get())
        script->cancel();
}

} // namespace txcore
