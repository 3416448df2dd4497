#include "ecu/transactions/EcuUploadFirmware.h"

#include "core/foundation/values/FirmwareVersion.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/DataRefRoutines.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <memory>

namespace vellora {

namespace {

const char* const kFinCoProVersionObject = "copro version";

// The object of that name with an address, or none.
EcuObject* finAddressedObject(const Vdf* definition, const char* name)
{
    if (!definition)
        return nullptr;
    VdfItem* item = definition->findItem(name);
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    return object && object->address().hasAddress() ? object : nullptr;
}

// (major, minor) of `a` is at least that of `b`; both valid.
bool finVersionAtLeast(const korr::FirmwareVersion& a, const korr::FirmwareVersion& b)
{
    if (a.major != b.major)
        return a.major > b.major;
    return a.minor >= b.minor;
}

korr::FirmwareVersion finParsedVersion(const std::string& text)
{
    korr::FirmwareVersion version;
    version.parse(text);
    return version;
}

} // namespace

EcuUploadFirmware::EcuUploadFirmware(const korr::String& path)
    : EcuUploadFirmwareBase(korr::translate("Program Firmware (fin)")), firmwarePath(path)
{
    loadIdentity(path);
}

EcuUploadFirmware::EcuUploadFirmware(const korr::String& path, const EcuIdentity& identity)
    : EcuUploadFirmwareBase(korr::translate("Program Firmware (fin)")), firmwarePath(path)
{
    firmwareIdentity = identity;
}

korr::String EcuUploadFirmware::anonymousFirmwareName() const
{
    return korr::translate("firmware");
}

bool EcuUploadFirmware::coProVersionAllows(const korr::String& definitionName,
                                           const std::string& firmwareVersion,
                                           const korr::String& coProVersion, korr::String& message)
{
    if (coProVersion.empty())
        return true;
    const korr::String name = definitionName.trimmed();
    const bool checked =
        std::any_of(std::begin(kCoProCheckedPrefixes), std::end(kCoProCheckedPrefixes),
                    [&](const char* prefix) { return name.startsWith(korr::String(prefix)); });
    if (!checked)
        return true;
    const korr::FirmwareVersion firmware = finParsedVersion(firmwareVersion);
    const korr::FirmwareVersion coPro = finParsedVersion(coProVersion.toUtf8());
    if (!firmware.isValid() || !finVersionAtLeast(firmware, finParsedVersion(kNewFirmwareVersion)))
        return true;
    if (!coPro.isValid() || finVersionAtLeast(coPro, finParsedVersion(kMinimumCoProVersion)))
        return true;
    message = korr::String(korr::translate("%0 upgrade to version %1 failed: ECU must be running "
                                           "CoPro version of at least %2.  Current CoPro: %3."))
                  .arg(name)
                  .arg(firmwareVersion)
                  .arg(kMinimumCoProVersion)
                  .arg(coProVersion)
                  .str();
    return false;
}

bool EcuUploadFirmware::run()
{
    if (!isReady()) {
        complete(ecuerror::kUnspecified);
        return false;
    }
    Ecu* e = ecu();
    if (skipIfSameBase) {
        // Without a definition this throws "Invalid ECU definition pointer".
        const EcuIdentity& running = definitionIdentity(e->vdf());
        if (matchesFirmware(running)) {
            log(korr::String(korr::translate("Base ECU type is already %0, skipping upgrade..."))
                    .arg(firmwareDisplayName())
                    .str(),
                CommsMsgInfo);
            complete(0);
            return true;
        }
    }
    if (e->hasUnrestrictedDefinition())
        return checkCoProVersion();
    return program();
}

bool EcuUploadFirmware::checkCoProVersion()
{
    Ecu* e = ecu();
    EcuObject* object = e ? finAddressedObject(e->vdf(), kFinCoProVersionObject) : nullptr;
    if (!object)
        return enableIsp();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    connectRequestSignals();
    connectGuarded(*requestSignals().memoryResult, [bytes](const MemoryResult& result) {
        bytes->assign(result.command.data.begin(), result.command.data.end());
    });
    connectGuarded(*requestSignals().completed, [this, bytes](EcuError code) {
        if (code != 0) {
            complete(code);
            return;
        }
        onCoProVersion(*bytes);
    });
    log(korr::translate("Reading CoPro version..."), CommsMsgInfo);
    std::uint32_t count = 1;
    if (const EcuString* text = object->asEcuString())
        count = std::max<std::uint32_t>(text->length(), 1);
    else
        count = std::uint32_t(std::max(object->siteCount(e->calibration()), 1));
    const RequestId id = e->readObject(*object, 0, object->elementSize() * count);
    attachRequestSignals(id);
    // Not queued: the host reports 17.
    return id != 0;
}

void EcuUploadFirmware::onCoProVersion(const std::vector<std::uint8_t>& bytes)
{
    // The text up to its first NUL.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    const korr::String version = korr::String::fromUtf8(std::string(bytes.begin(), end)).trimmed();
    log(korr::translate("CoPro version: ") + version, CommsMsgInfo);
    const Vdf* definition = ecu() ? ecu()->vdf() : nullptr;
    const korr::String name = definition ? definition->name() : korr::String();
    korr::String message;
    if (!coProVersionAllows(name, firmwareIdentity.version(), version, message)) {
        log(message, CommsMsgError);
        complete(ecuerror::kIspRestricted);
        return;
    }
    enableIsp();
}

bool EcuUploadFirmware::enableIsp()
{
    log(korr::translate("Enabling ISP..."), CommsMsgInfo);
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) {
        if (code != 0)
            complete(code);
        else
            program();
    });
    Ecu* e = ecu();
    const RequestId id = e ? e->writeIspEnable(ispEnableCode()) : 0;
    attachRequestSignals(id);
    if (id == 0) {
        log(korr::translate("Could not create ISP Enable request.  Is the \"ISP Enable Code\" "
                            "channel missing in the VDF file?."),
            CommsMsgError);
        complete(ecuerror::kRequestNotCreated);
    }
    return true;
}

bool EcuUploadFirmware::program()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onProgrammed(code); });
    restartClock();
    if (firmwareIdentity.empty())
        log(korr::translate("Programming Firmware..."), CommsMsgInfo);
    else
        log(korr::String(korr::translate("Programming %0 Firmware..."))
                .arg(firmwareDisplayName())
                .str(),
            CommsMsgInfo);
    // The engine's firmware upload names the processor it programs (0: the
    // main processor); the identity stays with this transaction.
    Ecu* e = ecu();
    const RequestId id =
        e ? e->commsApi().uploadFirmwareFile(firmwarePath, FirmwareTarget::MainProcessor) : 0;
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
    return true;
}

void EcuUploadFirmware::onProgrammed(EcuError code)
{
    updateClock();
    if (code != 0) {
        complete(code);
        return;
    }
    log(korr::String(korr::translate("Programmed %0 in %1 seconds."))
            .arg(firmwareDisplayName())
            .arg(elapsedSeconds())
            .str(),
        CommsMsgInfo);
    IEcuMediator* h = host();
    if (baudRateAfter != 0 && h) {
        const std::uint32_t current = h->currentBaudRate();
        if (current != 0 && current != baudRateAfter) {
            log(korr::String(korr::translate("Setting baudrate to %1.")).arg(baudRateAfter).str(),
                CommsMsgInfo);
            h->changeBaudRate(baudRateAfter);
        }
    }
    h = host();
    if (h && !h->promptResetEcu(kResetAfterProgramming)) {
        complete(ecuerror::kAbortedByUser);
        return;
    }
    if (!firmwareIdentity.empty() && verifyAfter) {
        restartWait();
        log(korr::String(korr::translate("Checking updated ECU identity is \"%0\""))
                .arg(firmwareDisplayName())
                .str(),
            CommsMsgInfo);
        requestIdentity();
        return;
    }
    complete(0);
}

} // namespace vellora
