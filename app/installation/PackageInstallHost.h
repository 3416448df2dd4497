#pragma once
// txcore::IPackageInstallHost: what installing a package asks of the running
// program (its main frame): the folders files go to, the package key, the
// definition store's registration of a replaced definition, the colour scheme
// applied (when the program keeps one), tab-buttons files read and written
// again, the tab layout reloaded, the steps around a backup restore and the
// hand-over of firmware to the firmware update (when the program has one).
// The frame implements it; tests fake it. Main thread.
#include "app/installation/PackageHost.h"
#include "app/installation/StagedRestore.h"
#include "core/foundation/base/String.h"

#include <string>
#include <vector>

namespace txcore {

// What a package with firmware hands to the firmware update.
struct FirmwareUpdateRequest
{
    korr::String firstFirmware;  // the extracted ".fin"; empty when none
    korr::String secondFirmware; // the extracted ".bin"; empty when none
    korr::String calibration;    // the extracted calibration; empty when none
    std::vector<std::string> passwords;
    bool convert = false;
    bool erase = false;
    bool forceVerify = false;
};

class IPackageInstallHost
{
public:
    // The user's own folder of the program, the definition store and the
    // program's temporary folder.
    virtual korr::String userFolder() const = 0;
    virtual korr::String definitionStoreFolder() const = 0;
    virtual korr::String temporaryFolder() const = 0;
    // The key that unseals package passwords (see packageKey).
    virtual std::string packageKey() const = 0;
    // The folder tab layouts of a set go to by default (made when missing).
    virtual korr::String tabLayoutFolder() = 0;

    // Registers an installed definition file with the definition store.
    virtual bool registerDefinition(const korr::String& path) = 0;
    // Whether the program keeps a colour scheme a package could replace
    // (without one, "Install colour settings" is not offered).
    virtual bool canApplyColourScheme() const = 0;
    // Loads a colour scheme file into the user settings, applies and saves
    // them; false when the program cannot.
    virtual bool applyColourScheme(const korr::String& path) = 0;
    // The buttons of a tab-buttons file and the file written again with new
    // layout references (as IPackageHost).
    virtual bool readTabButtons(const korr::String& path,
                                std::vector<PackageTabButton>& buttons) = 0;
    virtual bool writeTabButtons(const korr::String& path, const std::vector<korr::String>& layouts,
                                 const korr::String& target) = 0;
    // Reloads the tab layout of the current ECU.
    virtual void reloadTabLayout() = 0;

    // Before a restore: offers to save an unsaved calibration; false when
    // the user cancelled (nothing is restored).
    virtual bool prepareRestore() = 0;
    // After a restore: the user settings read again and what depends on them
    // applied (port, menus, workspace).
    virtual void finishRestore() = 0;

    // Whether the program has a firmware update to hand a package's firmware
    // to (without one, "Upgrade firmware" is not offered and the firmware
    // stays in the package), whether one is running already, and its start
    // with the request (after the dialog closed).
    virtual bool firmwareUpdateAvailable() const = 0;
    virtual bool firmwareUpdateRunning() const = 0;
    virtual void startFirmwareUpdate(const FirmwareUpdateRequest& request) = 0;

    // Every change a restore makes goes through these (tests fail one).
    virtual RestoreFileOperations& restoreOperations() { return diskFileOperations(); }

protected:
    ~IPackageInstallHost() = default;
};

} // namespace txcore
