#pragma once
// txcore::IPackageHost: what building a package asks of the running program
// (its main frame): the session's definition and calibration, the current tab
// layout, tab buttons and colour scheme saved to files, the tab-buttons files
// read and written again, the folders a backup takes in, the package key and
// the checks of firmware, definition files, calibrations and conversion
// templates. The frame implements it; tests fake it. Main thread.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace txcore {

// One button of a tab-buttons file as a package carries it.
struct PackageTabButton
{
    korr::String layout;   // the layout file the button opens
    korr::String iconFile; // its custom icon file; empty for a built-in icon
};

// What identifying a firmware file found.
struct FirmwareIdentification
{
    bool knownKind = false; // "fin", "bin" or "finx"
    std::optional<vellora::EcuIdentity> identity;
    // A definition matching the identity is installed on this PC.
    bool definitionInstalled = false;
};

class IPackageHost
{
public:
    // The session's ECU definition (empty without one) and its file.
    virtual vellora::EcuIdentity definitionIdentity() const = 0;
    virtual korr::String definitionFile() const = 0;
    // The session's calibration: whether there is one, its own file name
    // (empty when never saved), and a copy of it saved to the path (the
    // calibration keeps its own name).
    virtual bool hasCalibration() const = 0;
    virtual korr::String calibrationFile() const = 0;
    virtual bool saveCalibrationCopy(const korr::String& path) = 0;

    // The current tab layout, tab buttons and colour scheme saved to files.
    // A program that keeps no colour scheme of its own cannot save one
    // (canSaveColourScheme false: "Current colour scheme" is not offered).
    virtual bool saveTabLayout(const korr::String& path) = 0;
    virtual bool saveTabButtons(const korr::String& path) = 0;
    virtual bool canSaveColourScheme() const = 0;
    virtual bool saveColourScheme(const korr::String& path) = 0;

    // The buttons of a tab-buttons file, in order; false when it cannot be
    // read. Writing gives each button, in order, its new layout reference and
    // saves the file at the target.
    virtual bool readTabButtons(const korr::String& path,
                                std::vector<PackageTabButton>& buttons) = 0;
    virtual bool writeTabButtons(const korr::String& path, const std::vector<korr::String>& layouts,
                                 const korr::String& target) = 0;

    // The user's own folder of the program and the definition store.
    virtual korr::String userFolder() const = 0;
    virtual korr::String definitionStoreFolder() const = 0;
    // The key that seals package passwords (see packageKey).
    virtual std::string packageKey() const = 0;

    // The checks of the package builder: a firmware file identified by its
    // kind; the identity of a definition file (empty when it has none); the
    // identity of a calibration file (none when it cannot be loaded;
    // korr::Exception when loading throws); the target identities of the
    // conversions in a template file (korr::Exception when it cannot be read).
    virtual FirmwareIdentification identifyFirmware(const korr::String& path) = 0;
    virtual vellora::EcuIdentity definitionFileIdentity(const korr::String& path) = 0;
    virtual std::optional<vellora::EcuIdentity> calibrationIdentity(const korr::String& path) = 0;
    virtual std::vector<vellora::EcuIdentity> templateTargets(const korr::String& path) = 0;

protected:
    ~IPackageHost() = default;
};

} // namespace txcore
