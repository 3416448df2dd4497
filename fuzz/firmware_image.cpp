// Firmware images come from outside: any bytes are identified or refused,
// the marker text stays within its 64 bytes and the identity search stays
// linear however many "Name": keys the file holds, with or without a marker
// (the main-processor images are searched for their identity alone).
#include "ecu/firmware/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vellora::FirmwareImageInfo info = vellora::identifyFirmwareBytes(data, size);
    if (!info.isFirmware && !info.description.empty())
        __builtin_trap();
    if (info.versionText.size() > 5)
        __builtin_trap();
    vellora::findEmbeddedIdentity(data, size);
    return 0;
}
