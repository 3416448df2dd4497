#pragma once
// vellora::FirmwareFileInfo: what the firmware update learns of a file the
// user offers for programming, and the route it takes from there.
//
// readFirmwareFileInfo identifies the file by its extension, in any case:
// "fin" (kind 1, a main-processor image: its embedded identity), "bin" (kind
// 2, a co-processor image: its marker text and the identity it may embed)
// and "finx" (kind 3, a PGM package: its "identity.json"); any other name is
// kind 0 and is not read. A file that starts with a calibration container
// ("ZEPHRIN") or a definition file ("KORR INI File") is never taken for an
// image: it names no ECU. A file that cannot be opened or read throws
// korr::Exception with a text naming the failure.
//
// decideIspRoute is the page that follows the firmware choice, from the two
// records: no name (or a main-processor image without one) is the bad
// firmware page; images without identities skip the calibration; an
// identity whose definition is not installed, or two images that do not go
// together, asks for the definition first.
//
// Files come from outside: the readers underneath keep their bounds
// (findEmbeddedIdentity, PgmPackage). Any thread, but the installed-lookup
// runs on the caller's thread.
#include "core/foundation/base/String.h"
#include "core/foundation/values/FirmwareVersion.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vellora {

struct FirmwareFileInfo
{
    enum Kind : std::uint8_t
    {
        None = 0,
        Fin = 1,
        Bin = 2,
        Finx = 3,
    };

    korr::String path;
    std::uint8_t kind = None;
    // An ECU name was found; false marks an unusable image.
    bool nameFound = false;
    // The image carries ECU identities.
    bool hasIdentity = true;
    bool definitionInstalled = false;
    // A co-processor image, which a main-processor image may accompany.
    bool needsMainProcessorFirmware = false;
    std::string ecuName;
    std::string versionText;
    korr::FirmwareVersion version;
    EcuIdentityList identities;

    void reset() { *this = FirmwareFileInfo(); }
    EcuIdentity identity() const { return identities.empty() ? EcuIdentity() : identities.front(); }
};

// Answers whether a definition for the identities is installed.
using InstalledQuery = std::function<bool(const EcuIdentityList&)>;

// The kind a file name gives (extension compared without regard to case).
std::uint8_t firmwareKindOf(const korr::String& path);

// Resets `info`, stores the path and identifies the file.
void readFirmwareFileInfo(const korr::String& path, FirmwareFileInfo& info,
                          const InstalledQuery& installed = {});
// The same over the file's bytes, for kinds Fin and Bin (a package is read
// from its file only); `info.path` is left empty.
void readFirmwareFileBytes(std::uint8_t kind, const std::uint8_t* data, std::size_t size,
                           FirmwareFileInfo& info, const InstalledQuery& installed = {});

// The pages the firmware choice leads to.
enum class IspRoutePage
{
    BadFin,
    InstallVdf,
    SelectCal,
    SelectSequence,
};

// What the definition page shows when the route leads there.
enum class IspInstallNotice
{
    None,
    FirmwareIdentity,
    MainProcessorIdentity,
    Incompatible,
};

struct IspRoute
{
    IspRoutePage page = IspRoutePage::BadFin;
    IspInstallNotice notice = IspInstallNotice::None;
    // The calibration steps apply (some image carries identities).
    bool calibrationSteps = false;
};

// `mainProcessor` null: no main-processor image was given. `leavingInstall`:
// the definition page is being left, with "program anyway" as ticked.
IspRoute decideIspRoute(const FirmwareFileInfo& firmware, const FirmwareFileInfo* mainProcessor,
                        bool leavingInstall = false, bool programAnyway = false);

// The checks of the connected unit before its firmware is replaced:
// - the co-processor warning applies to a unit whose definition name starts
//   with "ZR80" or "PXN80", whose co-processor runs "02X00" or later, given
//   an image before "00x35" (separators are never compared); a malformed
//   unit version throws KorrVersionParseException, a malformed image
//   version never warns;
// - the ECU type is asked about when the two names (blanks trimmed) differ,
//   except firmware "HLM90" on a "ZR90" unit.
bool coProcessorDowngradeRisk(const std::string& connectedName, std::string_view connectedCoPro,
                              std::string_view imageVersion);
bool ecuTypeNeedsConfirmation(const std::string& firmwareName, const std::string& connectedName);

} // namespace vellora
