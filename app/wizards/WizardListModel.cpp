#include "app/wizards/WizardListModel.h"

#include "app/wizards/UserWizard.h"

#include <algorithm>

namespace txcore {

using korr::String;

korr::Variant wizardIconForId(const std::string& id)
{
    UserWizardModel* model = UserWizardModel::instance();
    const std::shared_ptr<UserWizard> wizard = model && !id.empty() ? model->findWizard(id) : nullptr;
    if (!wizard || wizard->icon.isEmpty())
        return korr::Variant();
    return korr::Variant(wizard->icon);
}

WizardListItemTraits::WizardListItemTraits()
{
    Field& field = addField(String());
    field.displayTextFunction = [](const WizardListItem& item) { return item.title; };
    field.dataFunctions[korr::ImageRole] = [](const WizardListItem& item) {
        return wizardIconForId(item.id);
    };
    field.showsIcon = true;
}

void WizardListViewModel::setRows(const std::vector<WizardListItem>& rows)
{
    clear();
    if (rows.empty())
        return;
    items().insert(items().end(), rows.begin(), rows.end());
    korr::GuardedPtr<korr::Model> self(this);
    emitRowsInserted(korr::ModelIndex::root(), 0, count() - 1);
    if (self)
        emitReset();
}

std::vector<std::string> WizardListViewModel::ids() const
{
    std::vector<std::string> out;
    out.reserve(items().size());
    for (const WizardListItem& item : items())
        out.push_back(item.id);
    return out;
}

std::vector<std::pair<std::string, std::shared_ptr<UserWizard>>>
indexedWizards(UserWizardModel& model)
{
    std::vector<std::string> ids = model.wizardIds();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<std::string, std::shared_ptr<UserWizard>>> out;
    for (const std::string& id : ids) {
        if (id.empty())
            continue;
        if (std::shared_ptr<UserWizard> wizard = model.findWizard(id))
            out.emplace_back(id, wizard);
    }
    return out;
}

bool runWizardById(const std::string& id)
{
    UserWizardModel* model = UserWizardModel::instance();
    const std::shared_ptr<UserWizard> wizard = model && !id.empty() ? model->findWizard(id) : nullptr;
    if (!wizard)
        return false;
    wizard->run();
    return true;
}

} // namespace txcore
