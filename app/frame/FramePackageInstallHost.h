#pragma once
// txcore::FramePackageInstallHost: what installing a package asks of the main
// frame: the user's folder, the definition store and the temporary folder,
// the package key from the user settings, the tab layout folder of the user
// settings, the store's registration of a replaced definition, tab buttons
// read and rewritten (as FramePackageHost), the working layout and tab
// buttons loaded again, and around a backup restore the offer to save the
// calibration, and after it the definition store's list and the settings read
// and applied again; a package's colour scheme loaded into the user settings,
// which are then saved; a package's firmware handed to the firmware wizard
// (an automatic run). Main thread.
#include "app/frame/FramePackageHost.h"
#include "app/installation/PackageInstallHost.h"

namespace txcore {

class AppMainFrame;

class FramePackageInstallHost : public IPackageInstallHost
{
public:
    explicit FramePackageInstallHost(AppMainFrame& frame);

    korr::String userFolder() const override;
    korr::String definitionStoreFolder() const override;
    korr::String temporaryFolder() const override;
    std::string packageKey() const override;
    korr::String tabLayoutFolder() override;
    bool registerDefinition(const korr::String& path) override;
    bool canApplyColourScheme() const override;
    bool applyColourScheme(const korr::String& path) override;
    bool readTabButtons(const korr::String& path, std::vector<PackageTabButton>& buttons) override;
    bool writeTabButtons(const korr::String& path, const std::vector<korr::String>& layouts,
                         const korr::String& target) override;
    void reloadTabLayout() override;
    bool prepareRestore() override;
    void finishRestore() override;
    bool firmwareUpdateAvailable() const override;
    bool firmwareUpdateRunning() const override;
    // An automatic run of the firmware wizard over the frame's mediator.
    void startFirmwareUpdate(const FirmwareUpdateRequest& request) override;
    RestoreFileOperations& restoreOperations() override;

    // The operations every restore of the frame goes through (null: the
    // disk's); tests fail one of them.
    static void setRestoreOperations(RestoreFileOperations* ops);

private:
    AppMainFrame& frame_;
    FramePackageHost packageHost_;
};

// Enters the installation of package files as the frame's package
// installer: "actions/installPackage" and a dropped ".txpkg" file open
// "Install Package" over the frame's session definition.
void registerPackageInstall();

} // namespace txcore
