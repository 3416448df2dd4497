#include "app/wizards/UserWizardModel.h"

#include "app/wizards/UserWizard.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/LoadIcon.h"

#include <algorithm>

namespace txcore {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;

namespace {

UserWizardModel* liveModel = nullptr;

bool listed(const std::vector<IUserWizardWindow*>& windows, IUserWizardWindow* window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

UserWizardNode* nodeIn(const UserWizardNode& node, const UserWizard* wizard)
{
    for (const auto& child : node.children())
        if (child->value.wizard.get() == wizard)
            return child.get();
    for (const auto& child : node.children())
        if (UserWizardNode* found = nodeIn(*child, wizard))
            return found;
    return nullptr;
}

void visitIn(UserWizardNode& node, const std::function<void(UserWizardNode&)>& visitor)
{
    for (const auto& child : node.children()) {
        visitor(*child);
        visitIn(*child, visitor);
    }
}

// What one read of a "wizards" element has taken, against the bounds.
struct TreeReading
{
    std::size_t folders = 0;
    std::size_t wizards = 0;
    bool tooDeep = false;
    bool tooManyFolders = false;
    bool tooManyWizards = false;

    void once(bool& flag, const char* what)
    {
        if (flag)
            return;
        flag = true;
        korr::logging::logWarning("Wizard tree: ", what);
    }
};

void readNodes(korr::Archive& archive, UserWizardNode& node, int depth, TreeReading& reading)
{
    for (korr::ArchiveElementIterator it(L"folder", archive); it.next();) {
        if (depth >= UserWizardModel::kMaxDepth) {
            reading.once(reading.tooDeep, "folders nested too deeply were left out");
            continue;
        }
        if (reading.folders >= UserWizardModel::kMaxFolders) {
            reading.once(reading.tooManyFolders, "too many folders; the rest were left out");
            continue;
        }
        ++reading.folders;
        UserWizardItem item;
        korr::transferAttribute(archive, L"name", item.name);
        korr::RCPtr<UserWizardNode> folder(new UserWizardNode(std::move(item)));
        node.insertChild(-1, folder);
        readNodes(archive, *folder, depth + 1, reading);
    }
    for (korr::ArchiveElementIterator it(L"wizard", archive); it.next();) {
        if (reading.wizards >= UserWizardModel::kMaxWizards) {
            reading.once(reading.tooManyWizards, "too many wizards; the rest were left out");
            continue;
        }
        ++reading.wizards;
        UserWizardItem item;
        item.wizard = std::make_shared<UserWizard>();
        item.wizard->serialize(archive);
        node.insertChild(-1, korr::RCPtr<UserWizardNode>(new UserWizardNode(std::move(item))));
    }
}

void writeNodes(korr::Archive& archive, const UserWizardNode& node)
{
    for (const auto& child : node.children()) {
        if (child->value.wizard) {
            korr::ArchiveElement element(L"wizard", archive);
            child->value.wizard->serialize(archive);
        } else {
            korr::ArchiveElement element(L"folder", archive);
            String name = child->value.name;
            korr::transferAttribute(archive, L"name", name);
            writeNodes(archive, *child);
        }
    }
}

} // namespace

String wizardItemText(const UserWizardItem& item)
{
    return item.wizard ? item.wizard->title : item.name;
}

String wizardItemToolTip(const UserWizardItem& item)
{
    if (!item.wizard)
        return item.name;
    String tip = item.wizard->title + String(L"\n") + String::fromUtf8(item.wizard->script_id);
    if (!item.wizard->description.empty())
        tip += String(L"\n\n") + item.wizard->description;
    return tip;
}

korr::Variant wizardItemIcon(const UserWizardItem& item)
{
    if (!item.wizard)
        return korr::Variant(
            static_cast<const korr::ui::Icon&>(korr::gui::wx::loadIcon("folder-open.png")));
    if (item.wizard->icon.isEmpty())
        return korr::Variant();
    return korr::Variant(static_cast<const korr::ui::Icon&>(item.wizard->icon));
}

UserWizardModelTraits::UserWizardModelTraits()
{
    Field& name = addField(korr::translate("Name"));
    name.displayTextFunction = &wizardItemText;
    name.textFunctions[korr::HintRole] = &wizardItemToolTip;
    name.dataFunctions[korr::ImageRole] = &wizardItemIcon;
    // The icon before the name, at the grid's resolution.
    name.drawFunction = [](const UserWizardItem& item, korr::FieldTraitsDrawParams& params) {
        if (!params.info || !params.renderer)
            return false;
        const korr::gui::wx::Icon icon =
            item.wizard ? item.wizard->icon : korr::gui::wx::loadIcon("folder-open.png");
        if (icon.isEmpty())
            return false;
        params.renderer->prepare(*params.info);
        params.renderer->setIcon(*params.info, icon);
        return true;
    };
}

UserWizardModel::UserWizardModel()
{
    topNode()->value.name = String(L"New Folder");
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

void UserWizardModel::emitReset()
{
    rebuildIdIndex();
    TTreeModel::emitReset();
}

void UserWizardModel::emitChanged(const ModelSelection& selection)
{
    rebuildIdIndex();
    TTreeModel::emitChanged(selection);
}

void UserWizardModel::rebuildIdIndex()
{
    idIndex_.clear();
    visit([this](UserWizardNode& node) {
        const std::shared_ptr<UserWizard>& wizard = node.value.wizard;
        if (wizard && !wizard->script_id.empty())
            idIndex_.try_emplace(wizard->script_id, wizard);
    });
}

void UserWizardModel::visit(const std::function<void(UserWizardNode&)>& visitor) const
{
    visitIn(*topNode(), visitor);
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
        writeNodes(archive, *topNode());
        return;
    }
    topNode()->clearChildren();
    TreeReading reading;
    try {
        readNodes(archive, *topNode(), 0, reading);
    } catch (...) {
        emitReset();
        throw;
    }
    emitReset();
}

std::shared_ptr<UserWizard> UserWizardModel::findWizard(const std::string& scriptId) const
{
    if (scriptId.empty())
        return nullptr;
    const auto found = idIndex_.find(scriptId);
    return found == idIndex_.end() ? nullptr : found->second;
}

UserWizardNode* UserWizardModel::nodeOfWizard(const UserWizard* wizard) const
{
    return wizard ? nodeIn(*topNode(), wizard) : nullptr;
}

ModelIndex UserWizardModel::indexOfWizard(const UserWizard* wizard) const
{
    UserWizardNode* node = nodeOfWizard(wizard);
    return node ? indexOf(node) : ModelIndex();
}

bool UserWizardModel::runWizard(const std::string& scriptId)
{
    const std::shared_ptr<UserWizard> wizard = findWizard(scriptId);
    if (!wizard)
        return false;
    wizard->run();
    return true;
}

UserWizardNode* UserWizardModel::folderIn(UserWizardNode* folder) const
{
    if (folder && folder->value.isFolder() && folder->isWithin(topNode()))
        return folder;
    return topNode();
}

void UserWizardModel::sortFolderFirst(UserWizardNode& folder)
{
    std::vector<korr::RCPtr<UserWizardNode>> children = folder.children();
    std::stable_partition(children.begin(), children.end(),
                          [](const korr::RCPtr<UserWizardNode>& child) {
                              return child->value.isFolder();
                          });
    folder.clearChildren();
    for (auto& child : children)
        folder.insertChild(-1, child);
}

UserWizardNode* UserWizardModel::addWizard(std::shared_ptr<UserWizard> wizard,
                                           UserWizardNode* folder)
{
    if (!wizard)
        return nullptr;
    UserWizardNode* into = folderIn(folder);
    UserWizardItem item;
    item.wizard = std::move(wizard);
    korr::RCPtr<UserWizardNode> node(new UserWizardNode(std::move(item)));
    appendNode(into, node);
    sortFolderFirst(*into);
    emitReset();
    return node.get();
}

UserWizardNode* UserWizardModel::addFolder(const String& name, UserWizardNode* folder)
{
    UserWizardNode* into = folderIn(folder);
    UserWizardItem item;
    item.name = name;
    korr::RCPtr<UserWizardNode> node(new UserWizardNode(std::move(item)));
    appendNode(into, node);
    sortFolderFirst(*into);
    emitReset();
    return node.get();
}

void UserWizardModel::removeNode(UserWizardNode* node)
{
    if (!node || node == topNode() || !node->parent() || !node->isWithin(topNode()))
        return;
    const korr::RCPtr<UserWizardNode> keep(node);
    TTreeModel::removeNode(node->parent(), node->row());
    emitReset();
}

bool UserWizardModel::removeRows(const ModelSelection& selection)
{
    std::vector<korr::RCPtr<UserWizardNode>> taken;
    for (const ModelIndex& index : selection)
        if (UserWizardNode* n = index.isRoot() ? nullptr : node(index))
            taken.emplace_back(n);
    if (taken.empty())
        return false;
    for (const auto& n : taken)
        if (n->parent() && n->isWithin(topNode()))
            TTreeModel::removeNode(n->parent(), n->row());
    emitReset();
    return true;
}

bool UserWizardModel::moveItems(int position, const ModelIndex& target,
                                const ModelSelection& items, ModelSelection* result)
{
    UserWizardNode* goal = target.isRoot() ? nullptr : node(target);
    if (!goal || !goal->isWithin(topNode()))
        return false;
    std::vector<korr::RCPtr<UserWizardNode>> nodes;
    for (const ModelIndex& index : items) {
        UserWizardNode* n = index.isRoot() ? nullptr : node(index);
        if (n && n->isWithin(topNode()) &&
            std::none_of(nodes.begin(), nodes.end(), [&](const auto& m) { return m.get() == n; }))
            nodes.emplace_back(n);
    }
    // A row inside another moved one moves with it.
    std::erase_if(nodes, [&](const korr::RCPtr<UserWizardNode>& n) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const korr::RCPtr<UserWizardNode>& m) {
            return m.get() != n.get() && n->isWithin(m.get());
        });
    });
    if (nodes.empty())
        return false;
    for (const auto& n : nodes)
        if (goal->isWithin(n.get()))
            return false;
    // Only a folder takes rows into it.
    if (position == Into && !goal->value.isFolder())
        position = After;
    for (const auto& n : nodes)
        TTreeModel::removeNode(n->parent(), n->row());
    UserWizardNode* parent = goal;
    UserWizardNode* before = nullptr;
    if (position == After) {
        parent = goal->parent();
        before = parent->child(goal->row() + 1);
    } else if (position != Into) {
        parent = goal->parent();
        before = goal;
    }
    for (const auto& n : nodes)
        insertNode(parent, before ? before->row() : -1, n);
    if (result) {
        *result = ModelSelection();
        for (const auto& n : nodes)
            result->add(indexOf(n.get()));
    }
    emitReset();
    return true;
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

std::vector<std::string> UserWizardModel::wizardIds() const
{
    std::vector<std::string> ids;
    visit([&ids](UserWizardNode& node) {
        if (node.value.wizard)
            ids.push_back(node.value.wizard->script_id);
    });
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
            model.clearTree();
            return;
        }
    }
    korr::ArchiveElement element(L"wizards", archive);
    if (element)
        model.serialize(archive);
    else if (archive.loading())
        model.clearTree();
}

} // namespace txcore
