#include "app/wizards/WizardMenu.h"

#include "app/wizards/UserWizard.h"

#include "gui/graphics/Icon.h"
#include "gui/widgets/Menu.h"

namespace txcore {

std::size_t countMenuWizards(const UserWizardNode& folder)
{
    std::size_t count = 0;
    for (const auto& child : folder.children()) {
        if (const std::shared_ptr<UserWizard>& wizard = child->value.wizard)
            count += wizard->show_in_menu ? 1 : 0;
        else
            count += countMenuWizards(*child);
    }
    return count;
}

void BuildWizardMenu(UserWizardModel& model, korr::gui::wx::MenuPopup& menu,
                     const UserWizardNode* node)
{
    const UserWizardNode& folder = node ? *node : model.root();
    for (const auto& child : folder.children()) {
        if (const std::shared_ptr<UserWizard>& wizard = child->value.wizard) {
            if (!wizard->show_in_menu)
                continue;
            menu.appendItemWithIcon(wizard->title, wizard->icon, [wizard] { wizard->run(); });
        } else if (countMenuWizards(*child) != 0) {
            korr::gui::wx::MenuPopup* sub =
                menu.appendSubMenu(child->value.name, korr::gui::wx::Icon());
            BuildWizardMenu(model, *sub, child.get());
        }
    }
}

} // namespace txcore
