#include "gui/controls/GradientEditorDialog.h"

#include "gui/controls/GradientEditorPanel.h"
#include "gui/controls/GradientModels.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"

#include <optional>
#include <wx/sizer.h>

namespace korr::gui::wx {

GradientEditorDialog::GradientEditorDialog(wxWindow* parent, const String& title)
    : Dialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    panel_ = new GradientEditorPanel(this);
    const int border = defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(new Button(this, translate(String("OK")), 0, wxID_OK), 0, wxRIGHT, border);
    buttons->Add(new Button(this, translate(String("Cancel")), 0, wxID_CANCEL), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizerAndFit(column);
    CentreOnParent();
}

void GradientEditorDialog::setGradient(const Gradient& gradient)
{
    panel_->setGradient(gradient);
}

const Gradient& GradientEditorDialog::gradient() const
{
    return panel_->gradient();
}

int runGradientEditor(wxWindow* parent, Gradient& gradient)
{
    GradientEditorDialog dialog(parent, translate(String("Gradient Editor")));
    dialog.setGradient(gradient);
    const int result = dialog.ShowModal();
    if (result != wxID_CANCEL)
        gradient = dialog.gradient();
    return result;
}

void installGradientEditorRunner()
{
    // A guard for the rest of the process.
    static std::optional<GradientModelGroupPicker::DialogRunnerHook::Scope> installed;
    if (!GradientModelGroupPicker::DialogRunnerHook::get()) {
        installed.reset();
        installed.emplace(runGradientEditor);
    }
}

} // namespace korr::gui::wx
