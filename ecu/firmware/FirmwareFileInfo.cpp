#include "ecu/firmware/FirmwareFileInfo.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "ecu/firmware/FirmwareImage.h"
#include "ecu/firmware/KorrVersion.h"
#include "ecu/firmware/PgmPackage.h"

#include <cstring>
#include <exception>
#include <string_view>

namespace vellora {

namespace {

// Files of the program's own kinds that a user may offer by mistake.
constexpr std::string_view kCalibrationSignature = "ZEPHRIN";
constexpr std::string_view kDefinitionSignature = "KORR INI File";

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view prefix)
{
    return size >= prefix.size() && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

bool isOtherKindOfFile(const std::uint8_t* data, std::size_t size)
{
    return startsWith(data, size, kCalibrationSignature) ||
           startsWith(data, size, kDefinitionSignature);
}

void takeIdentity(const EcuIdentity& identity, FirmwareFileInfo& info,
                  const InstalledQuery& installed)
{
    info.identities.clear();
    if (identity.empty())
        return;
    info.identities.push_back(identity);
    info.ecuName = identity.name();
    info.versionText = identity.version();
    info.version.parse(info.versionText);
    info.definitionInstalled = installed && installed(info.identities);
}

} // namespace

std::uint8_t firmwareKindOf(const korr::String& path)
{
    const std::wstring text = path.toStdWString();
    const std::size_t slash = text.find_last_of(L"/\\");
    const std::size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return FirmwareFileInfo::None;
    const korr::String extension = korr::String(text.substr(dot + 1)).lower();
    if (extension == korr::String("fin"))
        return FirmwareFileInfo::Fin;
    if (extension == korr::String("bin"))
        return FirmwareFileInfo::Bin;
    if (extension == korr::String("finx"))
        return FirmwareFileInfo::Finx;
    return FirmwareFileInfo::None;
}

void readFirmwareFileBytes(std::uint8_t kind, const std::uint8_t* data, std::size_t size,
                           FirmwareFileInfo& info, const InstalledQuery& installed)
{
    info.reset();
    info.kind = kind;
    if (isOtherKindOfFile(data, size))
        return;
    switch (kind) {
    case FirmwareFileInfo::Fin:
        takeIdentity(findEmbeddedIdentity(data, size), info, installed);
        info.nameFound = !info.ecuName.empty();
        break;
    case FirmwareFileInfo::Bin: {
        const FirmwareImageInfo image = identifyFirmwareBytes(data, size);
        if (!image.isFirmware)
            return;
        info.needsMainProcessorFirmware = image.coProcessor;
        takeIdentity(image.identity, info, installed);
        info.hasIdentity = !info.identities.empty();
        if (!info.hasIdentity) {
            // A bare co-processor image is named by its marker text.
            info.ecuName = image.description.toUtf8();
            info.versionText = image.versionText.toUtf8();
            info.version = image.version;
        }
        info.nameFound = !info.ecuName.empty();
        break;
    }
    default:
        break;
    }
}

void readFirmwareFileInfo(const korr::String& path, FirmwareFileInfo& info,
                          const InstalledQuery& installed)
{
    info.reset();
    const std::uint8_t kind = firmwareKindOf(path);
    // Opening throws "Failed to open file '%0'" for a missing or unreadable
    // file, whatever its kind.
    korr::MemoryMappedFile file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                                          korr::TFileStream::ModeOpenRead);
    const std::size_t size = std::size_t(file.size());
    const void* view = size ? file.mapAll() : nullptr;
    if (size && !view)
        throw korr::Exception(
            korr::String(korr::translate("Failed to read firmware file '%0'")).arg(path).str());
    const auto* bytes = static_cast<const std::uint8_t*>(view);
    try {
        if (kind == FirmwareFileInfo::Finx && !isOtherKindOfFile(bytes, size)) {
            info.kind = kind;
            EcuIdentity identity;
            try {
                PgmPackage package;
                package.open(path);
                identity = package.identity();
            } catch (const std::exception&) {
                identity = EcuIdentity();
            }
            takeIdentity(identity, info, installed);
            info.nameFound = !info.ecuName.empty();
        } else {
            readFirmwareFileBytes(kind, bytes, size, info, installed);
        }
    } catch (...) {
        if (view)
            file.unmap(const_cast<void*>(view));
        throw;
    }
    if (view)
        file.unmap(const_cast<void*>(view));
    info.path = path;
}

IspRoute decideIspRoute(const FirmwareFileInfo& firmware, const FirmwareFileInfo* mainProcessor,
                        bool leavingInstall, bool programAnyway)
{
    IspRoute route;
    if (!firmware.nameFound || (mainProcessor && !mainProcessor->nameFound))
        return route;
    const bool f = firmware.hasIdentity && !firmware.identities.empty();
    const bool m =
        mainProcessor && mainProcessor->hasIdentity && !mainProcessor->identities.empty();
    route.calibrationSteps = f || m;
    route.page = route.calibrationSteps ? IspRoutePage::SelectCal : IspRoutePage::SelectSequence;
    if (f && !firmware.definitionInstalled) {
        route.page = IspRoutePage::InstallVdf;
        route.notice = IspInstallNotice::FirmwareIdentity;
    }
    if (m && !mainProcessor->definitionInstalled && route.page != IspRoutePage::InstallVdf) {
        route.page = IspRoutePage::InstallVdf;
        route.notice = IspInstallNotice::MainProcessorIdentity;
    }
    if (f && m && route.page != IspRoutePage::InstallVdf) {
        bool match = false;
        for (const EcuIdentity& a : firmware.identities)
            for (const EcuIdentity& b : mainProcessor->identities)
                match = match || EcuIdentity::matches(a, b);
        if (!match) {
            route.page = IspRoutePage::InstallVdf;
            route.notice = IspInstallNotice::Incompatible;
        }
    }
    if (leavingInstall && route.page == IspRoutePage::InstallVdf && programAnyway)
        route.page = IspRoutePage::SelectCal;
    return route;
}

namespace {

std::string trimmedText(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool coProcessorDowngradeRisk(const std::string& connectedName, std::string_view connectedCoPro,
                              std::string_view imageVersion)
{
    const std::string name = trimmedText(connectedName);
    if (name.rfind("ZR80", 0) != 0 && name.rfind("PXN80", 0) != 0)
        return false;
    KorrVersion unit;
    unit.parse(connectedCoPro);
    KorrVersion newest, oldestSafe, image;
    newest.parse("02X00");
    oldestSafe.parse("00x35");
    return !(unit < newest) && image.tryParse(imageVersion) && image < oldestSafe;
}

bool ecuTypeNeedsConfirmation(const std::string& firmwareName, const std::string& connectedName)
{
    const std::string firmware = trimmedText(firmwareName);
    const std::string connected = trimmedText(connectedName);
    return firmware != connected && !(firmware == "HLM90" && connected == "ZR90");
}

} // namespace vellora
