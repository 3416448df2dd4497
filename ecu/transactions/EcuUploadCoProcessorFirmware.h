#pragma once
// vellora::EcuUploadCoProcessorFirmware ("Program Firmware (bin)") programs
// a co-processor image (a ".bin" file) into the connected ECU.
//
// An image larger than the running co-processor code takes (the definition
// constant "COPRO_ISP_MAX_SIZE_BYTES", else 401408 bytes) needs the
// co-processor's bootloader first, when the definition has the object
// "CoProResetBoot": the object is read (0: the reset is not supported, 16),
// written with the bootloader trigger, and after 2 s the ECU is identified
// again; a different identity switches the host to its definition, which
// must be a bootloader definition (its name ends with "CPB", or it has the
// constant "COPRO_BOOTLOADER"), else 6. Then the image is sent. Afterwards
// an image without identity hands over to a new connect (this
// transaction's follow-up); one with identity waits until the ECU reports
// it (see vellora::EcuUploadFirmwareBase).
//
// Decision: when the definition switch after the reset leaves no port open
// (the comms state is 0), the transaction completes with 21
// ("Disconnected") rather than staying pending until it is aborted.
//
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuUploadFirmwareBase.h"

#include <cstdint>
#include <vector>

namespace vellora {

class Vdf;

class EcuUploadCoProcessorFirmware : public EcuUploadFirmwareBase
{
public:
    // The image size the running co-processor code takes without a reset
    // to its bootloader, when the definition does not say.
    static constexpr std::uint64_t kDefaultMaxImageSize = 401408;
    static constexpr std::uint32_t kResetWaitMs = 2000;
    static constexpr const char* kResetBootObject = "CoProResetBoot";
    static constexpr const char* kMaxImageSizeConstant = "COPRO_ISP_MAX_SIZE_BYTES";
    static constexpr const char* kBootloaderConstant = "COPRO_BOOTLOADER";
    static constexpr const char* kBootloaderNameSuffix = "CPB";

    // Reads the file's identity.
    explicit EcuUploadCoProcessorFirmware(const korr::String& path);

    bool run() override;

    // The largest image the definition lets the running co-processor code
    // take: "COPRO_ISP_MAX_SIZE_BYTES" (its second entry, a decimal number)
    // when present and valid, else kDefaultMaxImageSize.
    static std::uint64_t maxImageSize(const Vdf* definition);
    // The definition is one of a co-processor bootloader.
    static bool isBootloaderDefinition(const Vdf* definition);

    korr::String firmwarePath;

protected:
    korr::String anonymousFirmwareName() const override;

private:
    void onResetSupport(const std::vector<std::uint8_t>& bytes);
    void onResetWritten();
    void checkBootloader();
    void onBootloaderIdentity(EcuError code);
    bool send();
    void onSent(EcuError code);

    korr::RefCountedGuardedPtr<korr::TimerSingleShot> resetWaitTimer_;
};

} // namespace vellora
