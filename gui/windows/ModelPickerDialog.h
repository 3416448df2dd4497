#pragma once
// korr::gui::wx::ModelPickerDialog: a resizable dialog that lets the user
// pick rows of a model: a prompt above a model grid, OK and Cancel below.
// OK is on exactly while the grid's selection is not empty; activating a
// row (double click, Enter) ends the dialog with OK. The title is the
// application's name. The caller gives the grid its model, shows the dialog
// modally, reads the selection on OK and destroys the dialog. Main thread
// only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

class wxStaticText;

namespace korr::gui::wx {

class ModelGrid;

class ModelPickerDialog : public Dialog
{
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    ModelPickerDialog(wxWindow* parent, const String& prompt);

    ModelGrid* grid() const { return grid_; }
    wxStaticText* promptLabel() const { return prompt_; }
    wxWindow* okButton() const { return okButton_; }
    void updateOkButton();

private:
    wxStaticText* prompt_ = nullptr;
    ModelGrid* grid_ = nullptr;
    wxWindow* okButton_ = nullptr;
};

} // namespace korr::gui::wx
