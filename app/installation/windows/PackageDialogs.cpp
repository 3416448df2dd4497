/*
 * Carries the steps the package dialogs share around writing a package. A dialog's accept calls
 * askPackageTarget to get the file, writes the package to a temporary file, then calls
 * copyPackageToTarget and, only when that succeeds, announcePackage. The functions keep no state
 * of their own; the last folder lives in the user settings.
 */
#include "app/installation/windows/PackageDialogs.h"

#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {
// Above wxID_HIGHEST, so this answer cannot be mistaken for a standard id such as wxID_OK.
constexpr int kExploreId = wxID_HIGHEST + 1;
}

String packageStartFolder(korr::UserSettings* settings)
{
    const String last = settings ? settings->lastPackageFolder() : String();
    // A remembered folder may have been deleted since, so it counts only while it exists; null
    // settings end in the same fallback.
    if (!last.empty() && korr::directoryExists(last))
        return last;
    return korr::programDataPath(L"Packages", true);
}

String askPackageTarget(wxWindow* parent, const String& title,
                        const PackageDialogServices& services)
{
    korr::UserSettings* settings = services.settings;
    const String folder = packageStartFolder(settings);
    String path;
    if (services.chooseTarget) {
        path = services.chooseTarget(parent, title, folder);
    } else {
        gw::FileDialog dialog(parent, title, folder, wxEmptyString,
                              korr::translate("Package Files *.txpkg|*.txpkg"),
                              wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) == wxID_OK)
            path = dialog.GetPath();
    }
    // A cancelled question leaves path empty and the remembered folder as it was. For
    // C:\Out\a.txpkg the stored folder is C:\Out, even if writing the package fails later.
    if (settings && !path.empty()) {
        settings->setLastPackageFolder(korr::parentPath(path));
        settings->save();
    }
    return path;
}

bool copyPackageToTarget(wxWindow* parent, const String& temp, const String& target)
{
    if (korr::copyFile(temp, target, true))
        return true;
    gw::showError(String(korr::translate("Failed to write to %0")).arg(target), wxOK, parent);
    return false;
}

void announcePackage(wxWindow*, const String& target)
{
    std::vector<gw::ButtonDescription> buttons(2);
    buttons[0].id = kExploreId;
    buttons[0].label = korr::translate("Explore");
    buttons[1].id = wxID_OK;
    buttons[1].label = korr::translate("&Ok");
    buttons[1].buttonFlags = gw::ButtonDescription::kDefault;
    const int answer =
        gw::AppCustomMessageBox(String(korr::translate("Successfully created '%0'")).arg(target),
                                wxICON_INFORMATION, buttons);
    // A folder that cannot be opened is ignored, as the package is already in place.
    if (answer == kExploreId)
        (void)korr::exploreFolder(korr::parentPath(target));
}

} // namespace txcore
