#pragma once
// The import of wizard files into the wizard tree, and the rule for the wizard
// manager's buttons that depend on the tree's selection.
//
// An import run goes through the chosen files in order. A wizard whose script
// id is new is added to the run's target folder (the top level without one). One whose id is already in the tree
// is decided by the question of the run's prompt (Replace, Skip, Continue,
// Cancel, with "Apply to all similar items"); a ticked box keeps the answer
// for the rest of the run, and Cancel always ends it. A file that cannot be
// read is reported and the run goes on. Main thread only.
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/base/String.h"

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace korr {
class Settings;
}

class wxWindow;

namespace txcore {

class UserWizard;

enum class UserWizardImportDecision
{
    Ask,
    Replace,
    Skip,
    Continue,
    Cancel
};

// What the user is asked and told during a run.
class IUserWizardImportPrompts
{
public:
    struct Answer
    {
        UserWizardImportDecision decision = UserWizardImportDecision::Cancel;
        bool applyToAll = false;
    };
    virtual ~IUserWizardImportPrompts() = default;
    // A wizard with script id `id` is already in the tree under the name
    // `existingName`.
    virtual Answer askConflict(const korr::String& existingName, const korr::String& id) = 0;
    // "An error occurred: " and the error's text.
    virtual void showError(const korr::String& text) = 0;
};

class UserWizardImportRun
{
public:
    UserWizardImportRun(UserWizardModel& model, IUserWizardImportPrompts& prompts);

    // Imports the files in order until the decision is Cancel.
    void importFiles(const std::vector<korr::String>& paths);
    // Imports one file (errors are reported, not raised).
    void importFile(const korr::String& path);

    UserWizardImportDecision decision() const { return decision_; }

    // Where new and replacing wizards go (null: the top level); a folder
    // that leaves the tree meanwhile counts as none.
    void setTargetFolder(UserWizardNode* folder) { target_ = folder; }
    // Told of every wizard node the run adds.
    std::function<void(UserWizardNode*)> added;

private:
    void add(std::shared_ptr<UserWizard> wizard);

    UserWizardModel& model_;
    korr::RCPtr<UserWizardNode> target_;
    IUserWizardImportPrompts& prompts_;
    UserWizardImportDecision decision_ = UserWizardImportDecision::Ask;
};

// The conflict question as the task dialog of the GUI library, over `parent`.
class WxUserWizardImportPrompts : public IUserWizardImportPrompts
{
public:
    explicit WxUserWizardImportPrompts(wxWindow* parent) : parent_(parent) {}
    Answer askConflict(const korr::String& existingName, const korr::String& id) override;
    void showError(const korr::String& text) override;

    // Command ids of the question's buttons.
    static constexpr int kReplaceId = 5201;
    static constexpr int kSkipId = 5202;
    static constexpr int kContinueId = 5203;

private:
    wxWindow* parent_;
};

// The manager's "Import" button: the file dialog "Import Wizard" (several
// existing files, the wizard filter) starting in the folder stored under
// "wizards" in `settings`; on OK that folder becomes the chosen files' one and
// the files are imported with the task-dialog prompts into `folder` (null:
// the top level); `added` hears of each wizard node added.
void importUserWizards(wxWindow* parent, UserWizardModel& model, korr::Settings& settings,
                       UserWizardNode* folder = nullptr,
                       const std::function<void(UserWizardNode*)>& added = {});

// One selected row of the manager's tree, as the button rule sees it.
struct UserWizardSelectedRow
{
    bool isWizard = false;
};

struct UserWizardManagerButtons
{
    bool remove = false;
    bool configure = false;
    bool edit = false;
    bool run = false;
};

// "Remove": at least one row; "Configure": exactly one row (a folder is
// renamed); "Edit" and "Run": exactly one row, a wizard.
UserWizardManagerButtons userWizardManagerButtons(const std::vector<UserWizardSelectedRow>& rows);

} // namespace txcore
