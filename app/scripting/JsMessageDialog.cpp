#include "app/scripting/JsMessageDialog.h"

#include "app/scripting/IScriptHost.h"
#include "core/runtime/help/HelpId.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/RichTextEdit.h"

#include <utility>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace txcore {

namespace {

wxWeakRef<JsMessageDialog> current;

} // namespace

JsMessageDialog::JsMessageDialog(wxWindow* parent, IScriptHost* host)
    : korr::gui::wx::Dialog(parent, korr::translate("Script"),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      host_(host)
{
    destroyOnClose = true;
    edit_ = new korr::gui::wx::RichTextEdit(this, korr::String());
    korr::AssignHelpId(korr::defineHelpId("JsMessageDialog/edit"), edit_);
    auto* ok = new wxButton(this, wxID_OK);
    korr::AssignHelpId(korr::defineHelpId("JsMessageDialog/okButton"), ok);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(edit_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(ok);
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // Room for a few lines until the user's own geometry is restored.
    SetSize(FromDIP(wxSize(400, 300)));
    if (host_)
        if (korr::ISettings* settings = host_->settings())
            korr::gui::wx::restoreGeometry(*this, *settings, korr::String(kGeometryKey));
}

JsMessageDialog::~JsMessageDialog()
{
    saveGeometryOnce();
}

bool JsMessageDialog::Destroy()
{
    if (current.get() == this)
        current = nullptr;
    // The deletion may wait for an idle turn, after the host went.
    saveGeometryOnce();
    return korr::gui::wx::Dialog::Destroy();
}

void JsMessageDialog::saveGeometryOnce()
{
    IScriptHost* host = std::exchange(host_, nullptr);
    if (host)
        if (korr::ISettings* settings = host->settings())
            korr::gui::wx::saveGeometry(*this, *settings, korr::String(kGeometryKey));
}

void JsMessageDialog::appendMessage(const korr::String& text)
{
    edit_->AppendText(wxString(korr::String("\n") + text));
}

korr::String JsMessageDialog::text() const
{
    return edit_->text();
}

JsMessageDialog* JsMessageDialog::instance()
{
    return current.get();
}

void JsMessageDialog::print(const korr::String& text, IScriptHost* host)
{
    JsMessageDialog* dialog = current.get();
    if (!dialog) {
        dialog = new JsMessageDialog(host ? host->topWindow() : nullptr, host);
        current = dialog;
    }
    dialog->appendMessage(text);
    dialog->Show();
}

} // namespace txcore
