#pragma once
// txcore::UserWizardModel: the user's wizards, which the main frame keeps
// for the whole run, stores in and reads from its tab layout files (the
// element "wizards") and lists in its Wizards menu; and the list of wizard
// windows open in top-level windows of their own, which the main frame
// closes (with force) before the ECU's definition is reset, or refreshes.
//
// The wizards form a tree model (one column, "Name") under an invisible top
// node: folders (a name and children) and wizards (UserWizard, each kept
// whole as it was read). Every emission of the model's changed signal (a
// reset or a change of rows) first rebuilds the id index: each non-empty
// script id names the first wizard that has it in pre-order (a node before
// its children, children in order); wizards with an empty id are listed but
// never found by id. Nested emissions deeper than the model base's bound are
// dropped, which ends notification loops.
//
// Archive form, inside "wizards": for every child in order, a folder is an
// element "folder" with the attribute "name" and its own children inside, a
// wizard an element "wizard" with the wizard's own form. Reading takes on
// every level first the "folder" elements in document order, then the
// "wizard" elements, so a stored tree reads back folders first. A layout
// passes between users, so reading is bounded: folders nested deeper than
// kMaxDepth levels are skipped with their content, and beyond kMaxFolders
// folders or kMaxWizards wizards the rest is skipped; each kind of skip is
// logged once per read. The process has one model at a time (instance()).
//
// Errors: the archive's exceptions pass on (the tree keeps what was read
// before). Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/TreeModel.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

class UserWizard;
class UserWizardUI;
class IUserWizardHost;

// The value of one tree node: a folder (no wizard) or a wizard.
struct UserWizardItem
{
    std::shared_ptr<UserWizard> wizard;
    // The folder's name; not used for a wizard (it shows its title).
    korr::String name;

    bool isFolder() const { return !wizard; }
};

using UserWizardNode = korr::TTreeModelValueNode<UserWizardItem>;

// A row's text: the folder's name or the wizard's title.
korr::String wizardItemText(const UserWizardItem& item);
// A folder's name; a wizard's title, "\n", its script id, and "\n\n" and
// its description when it has one.
korr::String wizardItemToolTip(const UserWizardItem& item);
// The built-in "folder-open.png" for a folder, else the wizard's icon.
korr::Variant wizardItemIcon(const UserWizardItem& item);

// The one column "Name": text, icon (ImageRole) and the tool tip (HintRole).
struct UserWizardModelTraits : korr::FieldTraits<UserWizardItem>
{
    UserWizardModelTraits();
};

// A wizard window as the model sees it: one running in a top-level window
// of its own.
class IUserWizardWindow
{
public:
    virtual ~IUserWizardWindow() = default;
    virtual bool isWindowShown() const = 0;
    // Closes the window; `force`: no veto.
    virtual void closeWindow(bool force) = 0;
    // Reads its wizard again for the current definition.
    virtual void refreshWizard() = 0;
};

class UserWizardModel : public korr::TTreeModel<UserWizardNode, UserWizardModelTraits>
{
public:
    // The bounds of what reading takes.
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxFolders = 10000;
    static constexpr std::size_t kMaxWizards = 10000;

    // Where moveItems puts the moved rows relative to the target row.
    enum DropPosition
    {
        Before = 0,
        After = 1,
        Into = 2,
    };

    UserWizardModel();
    // Clears instance() when it is this model.
    ~UserWizardModel() override;
    UserWizardModel(const UserWizardModel&) = delete;
    UserWizardModel& operator=(const UserWizardModel&) = delete;

    // The live model, or null.
    static UserWizardModel* instance();

    // No wizards or folders.
    bool isEmpty() const { return !topNode()->hasChildren(); }
    // The invisible top folder; its children are the top-level rows.
    UserWizardNode& root() const { return *topNode(); }

    // The wizard of this script id from the id index (the first in
    // pre-order), or null; never one for the empty id.
    std::shared_ptr<UserWizard> findWizard(const std::string& scriptId) const;
    // The node holding exactly this wizard object, or null: a node's direct
    // children are looked at first, then each child's subtree in order.
    UserWizardNode* nodeOfWizard(const UserWizard* wizard) const;
    // Its index in column 0, or the invalid index.
    korr::ModelIndex indexOfWizard(const UserWizard* wizard) const;
    // Runs the wizard of the id (UserWizard::run); false when none has it.
    bool runWizard(const std::string& scriptId);

    // Appends a wizard to `folder` (the top node for null or a node that is
    // no folder of this tree), puts that folder's folders before its wizards
    // (stable) and emits a reset. The new node.
    UserWizardNode* addWizard(std::shared_ptr<UserWizard> wizard, UserWizardNode* folder = nullptr);
    // The same for a new folder named `name`.
    UserWizardNode* addFolder(const korr::String& name, UserWizardNode* folder = nullptr);
    // Stable: every folder before every wizard, the order among folders and
    // among wizards kept. No signal.
    static void sortFolderFirst(UserWizardNode& folder);
    // Detaches the node with its subtree, then emits a reset. The top node
    // and nodes of other trees are left alone.
    void removeNode(UserWizardNode* node);
    // Drops every wizard and folder, then emits a reset.
    void clearTree() { clear(); }

    // Pre-order: each child, then its descendants, in child order.
    void visit(const std::function<void(UserWizardNode&)>& visitor) const;
    // The sorted script ids of every wizard in the tree (empty ones too).
    std::vector<std::string> wizardIds() const;
    // The id index: the ids that find a wizard.
    const std::unordered_map<std::string, std::shared_ptr<UserWizard>>& idIndex() const
    {
        return idIndex_;
    }
    void rebuildIdIndex();

    // The content of the element "wizards" the archive is in: reading
    // replaces the tree (then emits a reset), writing writes it. A binary
    // archive carries none: reading clears, writing writes nothing.
    void serialize(korr::Archive& archive);

    // --- Model ----------------------------------------------------------
    void emitReset() override;
    void emitChanged(const korr::ModelSelection& selection) override;
    // Removes every selected row with its subtree (a row inside another
    // selected one goes with it), then emits a reset.
    bool removeRows(const korr::ModelSelection& selection) override;
    // Drag and drop: moves the selected rows (a row inside another selected
    // one moves with it) Before, After or Into the target row, in selection
    // order; refused without change when the target is one of them or lies
    // inside one. `result` receives the moved rows. Emits a reset.
    bool moveItems(int position, const korr::ModelIndex& target, const korr::ModelSelection& items,
                   korr::ModelSelection* result) override;

    // ---- Wizard windows ----
    // A window registers itself when it opens and leaves when it closes.
    void addWindow(IUserWizardWindow* window);
    void removeWindow(IUserWizardWindow* window);
    const std::vector<IUserWizardWindow*>& windows() const { return windows_; }
    // Sends every shown window a forced close (a window may leave the list
    // meanwhile).
    void closeWizardWindows();
    // Lets every window read its wizard again.
    void refreshWizardWindows();

    // ---- Open editors and runners ----
    // Every wizard UI enters itself while it lives.
    void addUi(UserWizardUI* ui);
    void removeUi(UserWizardUI* ui);
    const std::vector<UserWizardUI*>& uis() const { return uis_; }
    // Emitted through the main-thread queue (postEditorsChanged) when a
    // wizard opens for editing, once it is in the lists, and when one
    // closes, once it has left them.
    korr::Signal<> editorsChanged;
    void postEditorsChanged();
    // Emitted at once when a wizard window runs its close action, after it
    // has marked itself closing.
    korr::Signal<> wizardClosing;
    // Emitted at once when the layout of a wizard being edited changed.
    korr::Signal<> wizardLayoutChanged;

    // The main frame's part (null: none; it outlives the model).
    void setHost(IUserWizardHost* host) { host_ = host; }
    IUserWizardHost* host() const { return host_; }

private:
    UserWizardNode* folderIn(UserWizardNode* folder) const;

    std::unordered_map<std::string, std::shared_ptr<UserWizard>> idIndex_;
    std::vector<IUserWizardWindow*> windows_;
    std::vector<UserWizardUI*> uis_;
    IUserWizardHost* host_ = nullptr;
};

// The live model's host, or null.
IUserWizardHost* userWizardHost();

// The element "wizards" of a tab layout. Writing: the element with the
// model's wizards (an empty element for an empty tree). Reading: the model
// is cleared, then the element, when present, is read into it.
void serializeWizardTree(korr::Archive& archive, UserWizardModel& model);

} // namespace txcore
