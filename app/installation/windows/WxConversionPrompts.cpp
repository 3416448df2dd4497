/*
 * Shows the windows a conversion needs and starts one from the user interface.
 * chooseAndApplyConversion keeps the prompts object on its stack for the whole call, fetches the
 * definition lookup first, then passes both to convertAutomatically. A korr::Exception while
 * reading a folder setting gives an empty folder without a message, while one from the lookup is
 * shown and ends the conversion with null.
 */
#include "app/installation/windows/WxConversionPrompts.h"

#include "app/installation/windows/PickConversionDialog.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/weakref.h>

namespace txcore {

korr::String WxConversionPrompts::lastFolder(const korr::String& key)
{
    auto* settings = dynamic_cast<korr::Settings*>(korr::installedUserSettings());
    // The cast gives null both when no settings are installed and when the installed object is not
    // a korr::Settings.
    if (settings == nullptr)
        return korr::String();
    try {
        return settings->getLastFolder(key);
    } catch (const korr::Exception&) {
        return korr::String();
    }
}

void WxConversionPrompts::showMessage(const korr::String& text)
{
    korr::gui::wx::AppMessageBox(text, wxOK | wxICON_WARNING, parent_);
}

void WxConversionPrompts::showError(const korr::String& text)
{
    korr::gui::wx::showError(text, wxOK, parent_);
}

std::optional<std::size_t>
WxConversionPrompts::pickTemplate(const ConversionTemplateList& candidates)
{
    wxWindow* owner = parent_ ? parent_ : wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // Held weakly: a dialog destroyed elsewhere meanwhile is not touched.
    wxWeakRef<PickConversionDialog> dialog(new PickConversionDialog(owner, candidates));
    const int answer = dialog->ShowModal();
    std::optional<std::size_t> chosen;
    // If the dialog was destroyed during ShowModal, nothing is chosen, even when the answer was
    // OK.
    if (dialog) {
        if (answer == dialog->okId) {
            const int row = dialog->grid()->currentRow();
            // The grid row serves directly as the index into candidates: with three candidates
            // rows 0 to 2 are accepted, while -1 (no row) or 3 gives no choice.
            if (dialog->selection() && row >= 0 && std::size_t(row) < candidates.size())
                chosen = std::size_t(row);
        }
        delete dialog.get(); // gone before the choice is used
    }
    return chosen;
}

std::shared_ptr<vellora::Calibration> chooseAndApplyConversion(vellora::Calibration& calibration,
                                                               const vellora::EcuIdentity& target,
                                                               wxWindow* parent)
{
    WxConversionPrompts prompts(parent);
    vellora::DefinitionLookup installed;
    try {
        installed = vellora::EcuInstallHandler::instance().definitionLookup();
    } catch (const korr::Exception& e) {
        prompts.showError(e.message());
        return nullptr;
    }
    return convertAutomatically(calibration, target, prompts, std::move(installed),
                                korr::installedUserSettings());
}

} // namespace txcore
