#pragma once
// txcore::UserWizardDialog: the window that hosts a user wizard in run or edit
// mode, and the geometry it keeps in the user settings: in edit mode under
// "UserWizardDialogEditor/geometry" (one key for every wizard); in run mode,
// when the wizard asks for it (save_geometry), under "UserWizardUI/" + the
// wizard's script_id + "/geometry"; otherwise nothing. Once its UI has closed
// (no wizard panel) it keeps nothing, so a later save writes nothing. Main
// thread only.
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

namespace txcore {

class UserWizardUI;

class UserWizardDialog : public korr::gui::wx::Dialog
{
public:
    // `ui` outlives the dialog.
    UserWizardDialog(wxWindow* parent, const korr::String& title, UserWizardUI& ui);
    ~UserWizardDialog() override;

    korr::SettingsPropertyList getSettingsProperties();
    void saveSettings();
    void loadSettings();

    UserWizardUI& ui() const { return ui_; }

private:
    UserWizardUI& ui_;
};

} // namespace txcore
