#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"

#include <algorithm>

namespace txcore {

namespace {

UserWizardModel* liveModel = nullptr;

bool listed(const std::vector<IUserWizardWindow*>& windows, IUserWizardWindow* window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

UserWizardModel::UserWizardModel()
{
    liveModel = this;
}

UserWizardModel::~UserWizardModel()
{
    if (liveModel == this)
        liveModel = nullptr;
}

UserWizardModel* UserWizardModel::instance()
{
    return liveModel;
}

void UserWizardModel::clear()
{
    kept_.clear();
    changed();
}

void UserWizardModel::serialize(korr::Archive& archive)
{
    if (!archive.loading()) {
        kept_.write(archive);
        return;
    }
    kept_.read(archive);
    changed();
}

void UserWizardModel::addWindow(IUserWizardWindow* window)
{
    if (window && !listed(windows_, window))
        windows_.push_back(window);
}

void UserWizardModel::removeWindow(IUserWizardWindow* window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void UserWizardModel::closeWizardWindows()
{
    const std::vector<IUserWizardWindow*> windows = windows_;
    for (IUserWizardWindow* window : windows)
        if (listed(windows_, window) && window->isWindowShown())
            window->closeWindow(true);
}

void UserWizardModel::refreshWizardWindows()
{
    const std::vector<IUserWizardWindow*> windows = windows_;
    for (IUserWizardWindow* window : windows)
        if (listed(windows_, window))
            window->refreshWizard();
}

void serializeWizardTree(korr::Archive& archive, UserWizardModel& model)
{
    if (archive.loading()) {
        const bool present = archive.hasElement(L"wizards");
        if (!present) {
            model.clear();
            return;
        }
    }
    korr::ArchiveElement element(L"wizards", archive);
    if (element)
        model.serialize(archive);
    else if (archive.loading())
        model.clear();
}

} // namespace txcore
