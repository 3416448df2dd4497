#pragma once
// txcore::UserWizardModel: the user's wizards, which the main frame keeps
// for the whole run, stores in and reads from its tab layout files (the
// element "wizards") and lists in its Wizards menu; and the list of wizard
// windows open in top-level windows of their own, which the main frame
// closes (with force) before the ECU's definition is reset, or refreshes.
//
// The wizards form a tree under a root that is never shown: folders (with a
// name and children) and wizards (UserWizard, each kept whole as it was
// read). Reading a "wizards" element makes, under each node, first its
// "folder" children in document order, then its "wizard" children; writing
// gives each node's children in order. The process has one model at a time
// (instance()).
//
// Errors: the archive's exceptions pass on; what is kept is bounded by the
// input it came from. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <string>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

class UserWizard;
class UserWizardUI;
class IUserWizardHost;

// One node of the wizard tree: a folder (no wizard) or a wizard.
struct UserWizardNode
{
    std::shared_ptr<UserWizard> wizard;
    // The folder's name; empty for a wizard.
    korr::String name;
    UserWizardNode* parent = nullptr;
    std::vector<std::unique_ptr<UserWizardNode>> children;

    bool isFolder() const { return !wizard; }
};

// A wizard running in a top-level window of its own, as the model sees it.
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

class UserWizardModel : public korr::GuardedObject
{
public:
    UserWizardModel();
    // Clears instance() when it is this model.
    ~UserWizardModel() override;
    UserWizardModel(const UserWizardModel&) = delete;
    UserWizardModel& operator=(const UserWizardModel&) = delete;

    // The live model, or null.
    static UserWizardModel* instance();

    // No wizards or folders.
    bool isEmpty() const { return root_.children.empty(); }
    // The root folder; its children are the top-level rows.
    const UserWizardNode& root() const { return root_; }
    UserWizardNode& root() { return root_; }

    // The node of the wizard with this script id, or null: a node's direct
    // children are searched first, in order, then each child's subtree.
    UserWizardNode* findWizard(const std::string& scriptId);
    // Appends a wizard to `folder` (the root for null), then puts the
    // folder's folders before its wizards (stable) and emits changed.
    UserWizardNode* addWizard(std::shared_ptr<UserWizard> wizard, UserWizardNode* folder = nullptr);
    // Appends a folder named `name` to `folder` (the root for null).
    UserWizardNode* addFolder(const korr::String& name, UserWizardNode* folder = nullptr);
    // Detaches the node from its parent (it is destroyed), then emits
    // changed. The root and nodes of other models are left alone.
    void removeNode(UserWizardNode* node);
    // Drops the wizards, then emits changed.
    void clear();
    // The content of the element "wizards" the archive is in: reading
    // replaces the tree (then emits changed), writing writes it. A binary
    // archive carries none: reading clears, writing writes nothing.
    void serialize(korr::Archive& archive);
    // Emitted after every change of the wizards.
    korr::Signal<> changed;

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
    // The sorted script ids of every wizard in the tree.
    std::vector<std::string> wizardIds() const;

private:
    UserWizardNode root_;
    std::vector<IUserWizardWindow*> windows_;
    std::vector<UserWizardUI*> uis_;
    IUserWizardHost* host_ = nullptr;
};

// The live model's host, or null.
IUserWizardHost* userWizardHost();

// The element "wizards" of a tab layout. Writing: the element with the
// model's wizards. Reading: the model is cleared, then the element, when
// present, is read into it.
void serializeWizardTree(korr::Archive& archive, UserWizardModel& model);

} // namespace txcore
