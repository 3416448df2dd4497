#pragma once
// The Wizards menu's wizard entries, built from the wizard tree: for each
// child of a folder in order, a wizard shown in the menu becomes an entry
// with its title and icon that runs it (the entry holds the wizard), a
// folder holding such a wizard at any depth a submenu named after the
// folder; other wizards and folders give nothing. Main thread only.
#include "app/wizards/UserWizardModel.h"

#include <cstddef>

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

// The wizards with show-in-menu set inside the folder, at any depth.
std::size_t countMenuWizards(const UserWizardNode& folder);

// Appends the entries for the children of `node` (null: the top) to `menu`.
void BuildWizardMenu(UserWizardModel& model, korr::gui::wx::MenuPopup& menu,
                     const UserWizardNode* node = nullptr);

} // namespace txcore
