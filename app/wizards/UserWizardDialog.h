#pragma once
// txcore::UserWizardDialog: the window of a user wizard run (mode 0) or
// edited (mode 1) over the main frame. It owns the wizard's UserWizardUI,
// built in it at once; 1024 by 600 device-independent pixels, centred,
// before the stored geometry is restored.
//
// The geometry it keeps in the user settings: in edit mode under
// "UserWizardDialogEditor/geometry" (one key for every wizard); in run mode,
// when the wizard asks for it (save_geometry), under "UserWizardUI/" + the
// wizard's script_id + "/geometry"; otherwise nothing. Once its UI has closed
// (no wizard panel) it keeps nothing, so a later save writes nothing.
//
// Closing: the UI raises "close" (a listener may veto a close that can be
// vetoed); an edited layout that changed asks "Save changes?" (Yes stores
// the layout and saves the tab layout, Cancel keeps the window); then the
// geometry is saved and the window destroyed. While open it is one of the
// wizard model's windows (closed with force before a definition reset).
// Main thread only.
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

#include <memory>

namespace txcore {

class UserWizardDialog : public korr::gui::wx::Dialog, public IUserWizardWindow
{
public:
    UserWizardDialog(wxWindow* parent, std::shared_ptr<UserWizard> wizard, UserWizardMode mode);
    ~UserWizardDialog() override;

    // A new dialog over `parent`, shown.
    static UserWizardDialog* open(wxWindow* parent, std::shared_ptr<UserWizard> wizard,
                                  UserWizardMode mode);
    // "Editing Wizard: %0 (%1)" with the title and the script id.
    static korr::String editCaption(const UserWizard& wizard);

    korr::SettingsPropertyList getSettingsProperties();
    void saveSettings();
    void loadSettings();

    UserWizardUI& ui() const { return *ui_; }

    // ---- IUserWizardWindow ----
    bool isWindowShown() const override { return IsShown(); }
    void closeWindow(bool force) override { Close(force); }
    void refreshWizard() override;

protected:
    void onClose(wxCloseEvent& event) override;
    // Escape belongs to the wizard (the editor clears its selection with
    // it); it never closes the window.
    bool handleEscape() override { return false; }

private:
    std::unique_ptr<UserWizardUI> ui_;
};

} // namespace txcore
