/*
 * Stacks a prompt, a model grid and the standard OK and Cancel buttons in one sizer, then ties the
 * grid's signals to the dialog, so that a selection change re-evaluates OK and activating a row
 * accepts.
 */
#include "gui/windows/ModelPickerDialog.h"

#include "core/models/model/ModelSelection.h"
#include "gui/grids/ModelGrid.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr::gui::wx {

ModelPickerDialog::ModelPickerDialog(wxWindow* parent, const String& prompt)
    : Dialog(parent, appName(), kStyle, wxID_ANY)
{
    prompt_ = new wxStaticText(this, wxID_ANY, prompt);
    grid_ = new ModelGrid(this, 0);
    // The rows take the grid's width.
    grid_->setStretchColumn(AbstractGrid::kStretchLast);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(prompt_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0,
               wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    // The button can be found only after CreateStdDialogButtonSizer has created it as a child.
    okButton_ = FindWindow(wxID_OK);
    grid_->selectionChanged.connect(this, [this](const ModelSelection&) { updateOkButton(); });
    grid_->activated.connect(this, [this](ModelIndex) { accept(); });
    // The signal reports later changes, so the starting state is set here.
    updateOkButton();
}

void ModelPickerDialog::updateOkButton()
{
    if (okButton_)
        okButton_->Enable(!grid_->selection().isEmpty());
}

} // namespace korr::gui::wx
