#pragma once
// txcore::UserWizardModel: the user's wizards, which the main frame keeps
// for the whole run, stores in and reads from its tab layout files (the
// element "wizards") and lists in its Wizards menu; and the list of wizard
// windows open in top-level windows of their own, which the main frame
// closes (with force) before the ECU's definition is reset, or refreshes.
//
// In this form the model does not interpret the wizards yet: it keeps the
// content of the "wizards" element a layout brought and writes it back
// unchanged, so that a layout keeps its wizards through being read and
// saved again. The process has one model at a time (instance()).
//
// Errors: the archive's exceptions pass on; what is kept is bounded by the
// input it came from. Main thread only.
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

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

    // No wizards kept.
    bool isEmpty() const { return kept_.empty(); }
    // Drops the wizards, then emits changed.
    void clear();
    // The content of the element "wizards" the archive is in: reading
    // replaces the kept wizards (then emits changed), writing writes them.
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

private:
    korr::KeptElement kept_;
    std::vector<IUserWizardWindow*> windows_;
};

// The element "wizards" of a tab layout. Writing: the element with the
// model's wizards. Reading: the model is cleared, then the element, when
// present, is read into it.
void serializeWizardTree(korr::Archive& archive, UserWizardModel& model);

} // namespace txcore
