/*
 * Both ways in end at installFile, which passes any path but an empty one to the host;
 * chooseAndInstall first gets the path from a modal file dialog.
 */
#include "app/frame/FramePackages.h"

#include "app/installation/windows/PackageDialogs.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/ModalLoop.h"

namespace txcore {

namespace gw = korr::gui::wx;

FramePackages::FramePackages(Context context)
    : parent_(context.parent), settings_(context.settings), host_(context.host)
{
}

void FramePackages::installFile(const korr::String& path)
{
    if (!path.empty())
        host_.installPackage(path);
}

void FramePackages::chooseAndInstall()
{
    gw::FileDialog dialog(&parent_, korr::String(korr::translate("Install Package File")),
                          packageStartFolder(&settings_), wxEmptyString,
                          korr::translate("Package Files *.txpkg|*.txpkg"),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = dialog.GetPath();
    // The folder is stored and saved before the installation starts, so the next dialog opens
    // there even when the installation fails or is cancelled. Choosing "packs/a.txpkg" stores
    // "packs".
    settings_.setLastPackageFolder(korr::parentPath(path));
    settings_.save();
    installFile(path);
}

} // namespace txcore
