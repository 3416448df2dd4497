#pragma once
// txcore::UserWizardManagerDialog: the wizards of the live model in a list
// (each wizard under the names of its folders), with "Add Wizard" (the
// configuration dialog "New Wizard"; OK adds the wizard and opens its
// editor), "Configure", "Edit", "Run", "Remove", "Import" and "Close". The
// buttons follow the selection rule of UserWizardImport.h; the list follows
// the model's changes. A modeless window of the main frame. Main thread only.
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

class wxListBox;

namespace korr::gui::wx {
class Button;
}

namespace txcore {

class UserWizard;
class UserWizardModel;
class UserWizardConfigDialog;

class UserWizardManagerDialog : public korr::gui::wx::Dialog
{
public:
    UserWizardManagerDialog(wxWindow* parent, UserWizardModel& model);
    ~UserWizardManagerDialog() override;

    void addWizard();
    void configureWizard();
    void editWizard();
    void runWizard();
    void removeWizard();

    // The wizard of the selected row, or null.
    std::shared_ptr<UserWizard> selectedWizard() const;
    // Selects the row of that wizard.
    void selectWizard(const UserWizard* wizard);
    // Shows a configuration dialog modally; tests replace it (the answer is
    // the dialog's end code).
    std::function<int(UserWizardConfigDialog&)> runConfigDialog;

    wxListBox* list() const { return list_; }
    korr::gui::wx::Button* addButton() const { return add_; }
    korr::gui::wx::Button* editButton() const { return edit_; }
    korr::gui::wx::Button* runButton() const { return run_; }
    korr::gui::wx::Button* configureButton() const { return configure_; }
    korr::gui::wx::Button* removeButton() const { return remove_; }

private:
    void refill();
    void updateButtons();

    UserWizardModel& model_;
    wxListBox* list_ = nullptr;
    std::vector<std::shared_ptr<UserWizard>> rows_;
    korr::gui::wx::Button* add_ = nullptr;
    korr::gui::wx::Button* configure_ = nullptr;
    korr::gui::wx::Button* edit_ = nullptr;
    korr::gui::wx::Button* run_ = nullptr;
    korr::gui::wx::Button* remove_ = nullptr;
    korr::gui::wx::Button* import_ = nullptr;
};

} // namespace txcore
