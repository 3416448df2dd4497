// The frame's package installation: the installer its library enters, the
// package file asked for by "actions/installPackage".
#include "app/frame/AppMainFrame.h"
#include "app/installation/windows/PackageDialogs.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/ModalLoop.h"

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

AppMainFrame::PackageInstaller& packageInstaller()
{
    static AppMainFrame::PackageInstaller install;
    return install;
}

} // namespace

void AppMainFrame::registerPackageInstaller(PackageInstaller install)
{
    packageInstaller() = std::move(install);
}

bool AppMainFrame::hasPackageInstaller()
{
    return bool(packageInstaller());
}

void AppMainFrame::installPackageFile(const korr::String& path)
{
    // Copied: the installer may enter another one while it runs.
    const PackageInstaller install = packageInstaller();
    if (install && !path.empty())
        install(*this, path);
}

void AppMainFrame::onInstallPackage()
{
    korr::UserSettings& settings = userSettings();
    gw::FileDialog dialog(this, korr::String(korr::translate("Install Package File")),
                          packageStartFolder(&settings), wxEmptyString,
                          korr::translate("Package Files *.txpkg|*.txpkg"),
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const korr::String path = dialog.GetPath();
    settings.setLastPackageFolder(korr::parentPath(path));
    settings.save();
    installPackageFile(path);
}

} // namespace txcore
