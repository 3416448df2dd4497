// Firmware images come from outside: any bytes are identified or refused,
// the marker text stays within its 64 bytes and the identity search stays
// linear however many "Name": keys the file holds, with or without a marker
// (the main-processor images are searched for their identity alone). The
// firmware update's identification of the same bytes, as either kind of
// image, and the route it takes from there (alone, and beside a
// main-processor image of the same bytes) hold together as well.
#include "ecu/firmware/FirmwareFileInfo.h"
#include "ecu/firmware/FirmwareImage.h"

namespace {

void checkRoute(const vellora::FirmwareFileInfo& firmware,
                const vellora::FirmwareFileInfo* mainProcessor, bool anyway)
{
    const vellora::IspRoute route =
        vellora::decideIspRoute(firmware, mainProcessor, anyway, anyway);
    const bool named = firmware.nameFound && (!mainProcessor || mainProcessor->nameFound);
    if ((route.page == vellora::IspRoutePage::BadFin) == named)
        __builtin_trap();
    if (route.page == vellora::IspRoutePage::SelectSequence && route.calibrationSteps)
        __builtin_trap();
    if (route.page == vellora::IspRoutePage::InstallVdf &&
        route.notice == vellora::IspInstallNotice::None)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const vellora::FirmwareImageInfo info = vellora::identifyFirmwareBytes(data, size);
    if (!info.isFirmware && !info.description.empty())
        __builtin_trap();
    if (info.versionText.size() > 5)
        __builtin_trap();
    vellora::findEmbeddedIdentity(data, size);

    // Installed exactly for identities with an even-length name, so both
    // answers are reached.
    const vellora::InstalledQuery installed = [](const vellora::EcuIdentityList& ids) {
        return !ids.empty() && ids.front().name().size() % 2 == 0;
    };
    vellora::FirmwareFileInfo fin, bin;
    vellora::readFirmwareFileBytes(vellora::FirmwareFileInfo::Fin, data, size, fin, installed);
    vellora::readFirmwareFileBytes(vellora::FirmwareFileInfo::Bin, data, size, bin, installed);
    for (const vellora::FirmwareFileInfo* file : {&fin, &bin}) {
        if (file->nameFound == file->ecuName.empty())
            __builtin_trap();
        if (!file->identities.empty() && !file->hasIdentity)
            __builtin_trap();
    }
    for (bool anyway : {false, true}) {
        checkRoute(fin, nullptr, anyway);
        checkRoute(bin, nullptr, anyway);
        checkRoute(bin, &fin, anyway);
    }
    return 0;
}
