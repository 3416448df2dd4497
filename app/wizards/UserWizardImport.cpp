/*
 * Imports wizard files into the model and settles clashes of script id through a prompt interface,
 * so the import logic itself does not depend on any window. importUserWizards gathers the paths
 * and hands them to a UserWizardImportRun, which loads each file, looks for a wizard with the same
 * id and then adds, replaces or leaves it. The run's decision_ carries an answer from one file to
 * the next, and a Cancel there stops the loop. Errors are caught file by file.
 */
#include "app/wizards/UserWizardImport.h"

#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TaskDialog.h"

#include <wx/filename.h>

#include <exception>

namespace txcore {

UserWizardImportRun::UserWizardImportRun(UserWizardModel& model, IUserWizardImportPrompts& prompts)
    : model_(model), prompts_(prompts)
{}

// The decision is tested before each file, so a Cancel given for one file stops the next from even
// being loaded. It stays in the run object, which therefore imports nothing more through this
// method.
void UserWizardImportRun::importFiles(const std::vector<korr::String>& paths)
{
    for (const korr::String& path : paths) {
        if (decision_ == UserWizardImportDecision::Cancel)
            break;
        importFile(path);
    }
}

void UserWizardImportRun::importFile(const korr::String& path)
{
    try {
        std::shared_ptr<UserWizard> wizard = UserWizard::loadFile(path);
        const std::shared_ptr<UserWizard> existing = model_.findWizard(wizard->script_id);
        if (!existing) {
            add(std::move(wizard));
            return;
        }
        UserWizardImportDecision decision = decision_;
        if (decision == UserWizardImportDecision::Ask) {
            const IUserWizardImportPrompts::Answer answer =
                prompts_.askConflict(existing->title, korr::String::fromUtf8(wizard->script_id));
            decision = answer.decision;
            // An answer is stored only if it is to last. With three clashing files, Skip with the
            // box ticked on the first settles the other two unasked; without the tick decision_
            // stays Ask and the second file asks again.
            if (answer.applyToAll || decision == UserWizardImportDecision::Cancel)
                decision_ = decision;
        }
        switch (decision) {
        case UserWizardImportDecision::Replace:
            // The old wizard leaves the tree first, so the two never share an id there. `existing`
            // keeps the object alive during the removal.
            model_.removeNode(model_.nodeOfWizard(existing.get()));
            add(std::move(wizard));
            break;
        case UserWizardImportDecision::Continue:
            add(std::move(wizard));
            break;
        // Nothing is added for these, and the loaded wizard is simply released on return.
        case UserWizardImportDecision::Ask:
        case UserWizardImportDecision::Skip:
        case UserWizardImportDecision::Cancel:
            break;
        }
    } catch (const korr::Exception& error) {
        prompts_.showError(korr::String(korr::translate("An error occurred: ")) + error.message());
    } catch (const std::exception& error) {
        prompts_.showError(korr::String(korr::translate("An error occurred: ")) +
                           korr::String::fromUtf8(error.what()));
    } catch (...) {
        // Catches what is neither exception type and has no text to show, so importFiles can still
        // go on to the next file.
        prompts_.showError(korr::String(korr::translate("An error occurred: ")) +
                           korr::String(korr::translate("Unspecified Exception")));
    }
}

void UserWizardImportRun::add(std::shared_ptr<UserWizard> wizard)
{
    // The folder may have gone with a replaced wizard's removal.
    UserWizardNode* folder = target_.get();
    if (folder && !folder->isWithin(model_.topNode()))
        folder = nullptr;
    // `added` is optional and is called after the node is in the model, so a listener can select
    // or reveal it.
    UserWizardNode* node = model_.addWizard(std::move(wizard), folder);
    if (added)
        added(node);
}

IUserWizardImportPrompts::Answer
WxUserWizardImportPrompts::askConflict(const korr::String& existingName, const korr::String& id)
{
    using korr::gui::wx::TaskDialogInfo;
    TaskDialogInfo info;
    info.title = korr::gui::wx::appName();
    info.heading = korr::String(korr::translate("A wizard with the same ID already exists."));
    info.text =
        korr::String(korr::translate("Do you want to replace %0 (%1)?")).arg(existingName).arg(id);
    TaskDialogInfo::addButton(info.commandLinks, kReplaceId,
                              korr::String(korr::translate("Replace")), 0, 0,
                              korr::gui::wx::loadIcon("delete.png"));
    TaskDialogInfo::addButton(info.commandLinks, kSkipId, korr::String(korr::translate("Skip")), 0,
                              0, korr::gui::wx::loadIcon("skip.png"));
    TaskDialogInfo::addButton(info.commandLinks, kContinueId,
                              korr::String(korr::translate("Continue")), 0, 0,
                              korr::gui::wx::loadIcon("plus.png"));
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
    info.verificationText = korr::String(korr::translate("Apply to all similar items"));
    korr::gui::wx::TaskDialog dialog(parent_, info);
    const int result = dialog.ShowModal();
    Answer answer;
    // Read whatever button was pressed; importFile decides whether the tick matters.
    answer.applyToAll = dialog.isVerificationChecked();
    switch (result) {
    case kReplaceId:
        answer.decision = UserWizardImportDecision::Replace;
        break;
    case kSkipId:
        answer.decision = UserWizardImportDecision::Skip;
        break;
    case kContinueId:
        answer.decision = UserWizardImportDecision::Continue;
        break;
    // Any result other than the three command links, including closing the dialog, counts as
    // Cancel and so ends the run.
    default:
        answer.decision = UserWizardImportDecision::Cancel;
        break;
    }
    return answer;
}

void WxUserWizardImportPrompts::showError(const korr::String& text)
{
    korr::gui::wx::AppMessageBox(text, wxOK | wxICON_INFORMATION, parent_);
}

void importUserWizards(wxWindow* parent, UserWizardModel& model, korr::Settings& settings,
                       UserWizardNode* folder, const std::function<void(UserWizardNode*)>& added)
{
    const korr::String kind(L"wizards");
    korr::gui::wx::FileDialog dialog(
        parent, korr::String(korr::translate("Import Wizard")), settings.getLastFolder(kind),
        wxString(), UserWizard::fileFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    if (chosen.empty())
        return;
    // The first path stands for all of them, as a multiple selection comes from one folder. The
    // check for an empty list above protects this access.
    settings.setLastFolder(kind, korr::String(wxFileName(chosen[0]).GetPath()));
    std::vector<korr::String> paths;
    for (const wxString& path : chosen)
        paths.emplace_back(path);
    WxUserWizardImportPrompts prompts(parent);
    UserWizardImportRun run(model, prompts);
    run.setTargetFolder(folder);
    run.added = added;
    run.importFiles(paths);
}

// No rows enable nothing, and two rows enable only remove. A single folder enables remove and
// configure, a single wizard all four. The size is tested before front(), which must not be called
// on an empty list.
UserWizardManagerButtons userWizardManagerButtons(const std::vector<UserWizardSelectedRow>& rows)
{
    UserWizardManagerButtons buttons;
    buttons.remove = !rows.empty();
    buttons.configure = rows.size() == 1;
    buttons.edit = rows.size() == 1 && rows.front().isWizard;
    buttons.run = buttons.edit;
    return buttons;
}

} // namespace txcore
