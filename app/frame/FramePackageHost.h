#pragma once
// txcore::FramePackageHost: what building a package asks of the main frame:
// its session's definition and calibration, its tab layout, tab buttons and
// the user's colour scheme (the colours and gradients of the user settings,
// while they have their tables) saved to files, tab-buttons files read
// and written with new layout references, the user's folder and the
// definition store, the package key from the user settings
// ("package/cipher_key"), and the identities the builder checks (a firmware
// file's through the firmware identity reader, looked up in the frame's
// definition store). Main thread.
#include "app/installation/PackageHost.h"

namespace korr {
class ISettings;
}

namespace txcore {

class AppMainFrame;

class FramePackageHost final : public IPackageHost
{
public:
    FramePackageHost(AppMainFrame& frame, const korr::ISettings& settings);

    vellora::EcuIdentity definitionIdentity() const override;
    korr::String definitionFile() const override;
    bool hasCalibration() const override;
    korr::String calibrationFile() const override;
    bool saveCalibrationCopy(const korr::String& path) override;
    bool saveTabLayout(const korr::String& path) override;
    bool saveTabButtons(const korr::String& path) override;
    bool canSaveColourScheme() const override;
    bool saveColourScheme(const korr::String& path) override;
    bool readTabButtons(const korr::String& path, std::vector<PackageTabButton>& buttons) override;
    bool writeTabButtons(const korr::String& path, const std::vector<korr::String>& layouts,
                         const korr::String& target) override;
    korr::String userFolder() const override;
    korr::String definitionStoreFolder() const override;
    std::string packageKey() const override;
    FirmwareIdentification identifyFirmware(const korr::String& path) override;
    vellora::EcuIdentity definitionFileIdentity(const korr::String& path) override;
    std::optional<vellora::EcuIdentity> calibrationIdentity(const korr::String& path) override;
    std::vector<vellora::EcuIdentity> templateTargets(const korr::String& path) override;

private:
    AppMainFrame& frame_;
    const korr::ISettings& settings_;
};

// Enters "Create Package" and "Create Backup Package" as the dialogs of the
// frame's commands "actions/createPackage" and "actions/createBackupPackage",
// each made over a host of the frame and its user settings.
void registerPackageDialogs();

} // namespace txcore
