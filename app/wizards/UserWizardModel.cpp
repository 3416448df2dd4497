#include "app/wizards/UserWizardModel.h"

#include "app/wizards/UserWizard.h"

#include "core/foundation/archive/Archive.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <algorithm>

namespace txcore {

namespace {

UserWizardModel* liveModel = nullptr;

bool listed(const std::vector<IUserWizardWindow*>& windows, IUserWizardWindow* window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

UserWizardNode* findIn(UserWizardNode& node, const std::string& scriptId)
{
    for (auto& child : node.children)
        if (child->wizard && child->wizard->script_id == scriptId)
            return child.get();
    for (auto& child : node.children)
        if (UserWizardNode* found = findIn(*child, scriptId))
            return found;
    return nullptr;
}

bool within(const UserWizardNode* node, const UserWizardNode& root)
{
    while (node && node->parent)
        node = node->parent;
    return node == &root;
}

void readNodes(korr::Archive& archive, UserWizardNode& node)
{
    for (korr::ArchiveElementIterator it(L"folder", archive); it.next();) {
        auto folder = std::make_unique<UserWizardNode>();
        korr::transferAttribute(archive, L"name", folder->name);
        folder->parent = &node;
        readNodes(archive, *folder);
        node.children.push_back(std::move(folder));
    }
    for (korr::ArchiveElementIterator it(L"wizard", archive); it.next();) {
        auto child = std::make_unique<UserWizardNode>();
        child->wizard = std::make_shared<UserWizard>();
        child->wizard->serialize(archive);
        child->parent = &node;
        node.children.push_back(std::move(child));
    }
}

void writeNodes(korr::Archive& archive, UserWizardNode& node)
{
    for (auto& child : node.children) {
        if (child->wizard) {
            korr::ArchiveElement element(L"wizard", archive);
            child->wizard->serialize(archive);
        } else {
            korr::ArchiveElement element(L"folder", archive);
            korr::transferAttribute(archive, L"name", child->name);
            writeNodes(archive, *child);
        }
    }
}

} // namespace

UserWizardModel::UserWizardModel()
{
    root_.name = korr::String(L"New Folder");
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
    root_.children.clear();
    changed();
}

void UserWizardModel::serialize(korr::Archive& archive)
{
    // The tree has an XML form only: a binary archive carries no wizards.
    if (!archive.isText()) {
        if (archive.loading())
            clear();
        return;
    }
    if (!archive.loading()) {
        writeNodes(archive, root_);
        return;
    }
    root_.children.clear();
    readNodes(archive, root_);
    changed();
}

UserWizardNode* UserWizardModel::findWizard(const std::string& scriptId)
{
    return findIn(root_, scriptId);
}

UserWizardNode* UserWizardModel::addWizard(std::shared_ptr<UserWizard> wizard,
                                           UserWizardNode* folder)
{
    if (!wizard)
        return nullptr;
    UserWizardNode& into = folder && within(folder, root_) && folder->isFolder() ? *folder : root_;
    auto node = std::make_unique<UserWizardNode>();
    node->wizard = std::move(wizard);
    node->parent = &into;
    UserWizardNode* added = node.get();
    into.children.push_back(std::move(node));
    std::stable_partition(
        into.children.begin(), into.children.end(),
        [](const std::unique_ptr<UserWizardNode>& child) { return child->isFolder(); });
    changed();
    return added;
}

UserWizardNode* UserWizardModel::addFolder(const korr::String& name, UserWizardNode* folder)
{
    UserWizardNode& into = folder && within(folder, root_) && folder->isFolder() ? *folder : root_;
    auto node = std::make_unique<UserWizardNode>();
    node->name = name;
    node->parent = &into;
    UserWizardNode* added = node.get();
    into.children.push_back(std::move(node));
    std::stable_partition(
        into.children.begin(), into.children.end(),
        [](const std::unique_ptr<UserWizardNode>& child) { return child->isFolder(); });
    changed();
    return added;
}

void UserWizardModel::removeNode(UserWizardNode* node)
{
    if (!node || node == &root_ || !within(node, root_))
        return;
    auto& siblings = node->parent->children;
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [node](const auto& child) { return child.get() == node; });
    if (found == siblings.end())
        return;
    std::unique_ptr<UserWizardNode> gone = std::move(*found);
    siblings.erase(found);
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

void UserWizardModel::addUi(UserWizardUI* ui)
{
    if (ui && std::find(uis_.begin(), uis_.end(), ui) == uis_.end())
        uis_.push_back(ui);
}

void UserWizardModel::removeUi(UserWizardUI* ui)
{
    uis_.erase(std::remove(uis_.begin(), uis_.end(), ui), uis_.end());
}

void UserWizardModel::postEditorsChanged()
{
    const korr::GuardedPtr<UserWizardModel> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (UserWizardModel* model = self.get())
            model->editorsChanged.emit();
    }));
}

namespace {

void collectIds(const UserWizardNode& node, std::vector<std::string>& ids)
{
    for (const auto& child : node.children) {
        if (child->wizard)
            ids.push_back(child->wizard->script_id);
        collectIds(*child, ids);
    }
}

} // namespace

std::vector<std::string> UserWizardModel::wizardIds() const
{
    std::vector<std::string> ids;
    collectIds(root_, ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

IUserWizardHost* userWizardHost()
{
    UserWizardModel* model = UserWizardModel::instance();
    return model ? model->host() : nullptr;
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
