#pragma once
// vellora::EcuUploadFirmware ("Program Firmware (fin)") programs a
// main-processor firmware image (a ".fin" file) into the connected ECU:
// - with skipIfSameBase, an ECU that already runs the firmware's base
//   identity completes at once with 0;
// - on a unit whose definition is not restricted to in-system programming it
//   first reads the co-processor version ("copro version"): firmware from
//   version 02X00 on for definitions named "PXN80..." or "ZR80..." needs a
//   co-processor of at least 00X35, else 24 ("ECU is ISP restricted"); then
//   it writes the ISP enable code;
// - it uploads the image, optionally switches the host to baudRateAfter,
//   lets the host ask for an ECU reset and, with verifyAfter and a known
//   identity, waits until the ECU reports the new firmware's identity (see
//   vellora::EcuUploadFirmwareBase).
//
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuUploadFirmwareBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

class EcuUploadFirmware : public EcuUploadFirmwareBase
{
public:
    // The oldest co-processor version that firmware from kNewFirmwareVersion
    // on runs with, on definitions whose names start with these prefixes.
    static constexpr const char* kNewFirmwareVersion = "02X00";
    static constexpr const char* kMinimumCoProVersion = "00X35";
    static constexpr const char* kCoProCheckedPrefixes[] = {"PXN80", "ZR80"};

    // Reads the file's identity; korr::Exception when a ".fin" file cannot
    // be read (the other kinds then have none).
    explicit EcuUploadFirmware(const korr::String& path);
    // Takes the identity as given, without reading the file.
    EcuUploadFirmware(const korr::String& path, const EcuIdentity& identity);

    bool run() override;

    // The co-processor version test: true when programming may go on.
    // Otherwise `message` holds the error text.
    static bool coProVersionAllows(const korr::String& definitionName,
                                   const std::string& firmwareVersion,
                                   const korr::String& coProVersion, korr::String& message);

    // Members the creator sets before starting.
    korr::String firmwarePath;
    // When not 0, the baud rate the host switches to after programming.
    std::uint32_t baudRateAfter = 0;
    // Skip programming when the ECU already runs this base firmware.
    bool skipIfSameBase = false;
    // Wait after programming until the ECU reports the firmware's identity.
    bool verifyAfter = true;

protected:
    korr::String anonymousFirmwareName() const override;

private:
    bool checkCoProVersion();
    void onCoProVersion(const std::vector<std::uint8_t>& bytes);
    bool enableIsp();
    bool program();
    void onProgrammed(EcuError code);
};

} // namespace vellora
