#pragma once
// The rows of a wizard list: the wizard list view's and the wizard
// selector's. A row keeps the wizard's title as it was when the row was
// made and the wizard's script id; its icon is looked up in the live wizard
// model each time it is drawn (none when the id names no wizard), so a
// wizard that changes its icon shows it at once while a renamed one keeps
// its old title until the rows are made again.
//
// The id index (indexedWizards) lists every script id the tree's lookup
// finds, each once with the wizard findWizard gives for it: empty ids are
// never listed and of several wizards with one id only the one the lookup
// reaches. Main thread only.
#include "app/wizards/UserWizardModel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace txcore {

struct WizardListItem
{
    korr::String title;
    // The wizard's script id (UTF-8).
    std::string id;
};

// The icon of the wizard with this id in the live model, or an empty
// Variant.
korr::Variant wizardIconForId(const std::string& id);

struct WizardListItemTraits : korr::FieldTraits<WizardListItem>
{
    WizardListItemTraits();
};

class WizardListViewModel : public korr::DequeModel<WizardListItem, WizardListItemTraits>
{
public:
    // Replaces the rows by the list and announces the change.
    void setRows(const std::vector<WizardListItem>& rows);
    // The ids of the rows in the model's own order.
    std::vector<std::string> ids() const;
};

// The wizards of the id index, in the order of the sorted ids.
std::vector<std::pair<std::string, std::shared_ptr<UserWizard>>>
indexedWizards(UserWizardModel& model);

// Runs the wizard of the id in its own window; false when no wizard of the
// live model has it.
bool runWizardById(const std::string& id);

} // namespace txcore
