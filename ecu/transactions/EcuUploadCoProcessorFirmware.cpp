#include "ecu/transactions/EcuUploadCoProcessorFirmware.h"

#include "core/foundation/streams/Stream.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/firmware/FirmwareIdentity.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace vellora {

namespace {

// The object of that name with an address, or none.
EcuObject* coProResetBootObject(const Ecu* ecu)
{
    const Vdf* definition = ecu ? ecu->vdf() : nullptr;
    if (!definition)
        return nullptr;
    VdfItem* item = definition->findItem(EcuUploadCoProcessorFirmware::kResetBootObject);
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    return object && object->address().hasAddress() ? object : nullptr;
}

// A decimal number of digits only (blanks around it allowed); none when it
// is anything else or beyond 64 bits.
std::optional<std::uint64_t> coProDecimalNumber(const korr::String& text)
{
    const std::string digits = text.trimmed().toUtf8();
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = std::uint64_t(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

EcuUploadCoProcessorFirmware::EcuUploadCoProcessorFirmware(const korr::String& path)
    : EcuUploadFirmwareBase(korr::translate("Program Firmware (bin)")), firmwarePath(path)
{
    loadIdentity(path);
}

korr::String EcuUploadCoProcessorFirmware::anonymousFirmwareName() const
{
    return korr::translate("Co-Processor");
}

std::uint64_t EcuUploadCoProcessorFirmware::maxImageSize(const Vdf* definition)
{
    if (definition)
        if (const std::vector<korr::String>* row =
                definition->findSystemConstant(kMaxImageSizeConstant);
            row && row->size() >= 2)
            if (std::optional<std::uint64_t> value = coProDecimalNumber((*row)[1]))
                // The running code counts image sizes in 32 bits: an image of
                // 4 GiB or more always needs the bootloader.
                return std::min<std::uint64_t>(*value, 0xFFFFFFFFu);
    return kDefaultMaxImageSize;
}

bool EcuUploadCoProcessorFirmware::isBootloaderDefinition(const Vdf* definition)
{
    if (!definition)
        return false;
    return definition->name().trimmed().endsWith(korr::String(kBootloaderNameSuffix)) ||
           definition->findSystemConstant(kBootloaderConstant) != nullptr;
}

bool EcuUploadCoProcessorFirmware::run()
{
    if (!isReady()) {
        complete(ecuerror::kUnspecified);
        return false;
    }
    if (firmwareIdentity.empty()) {
        try {
            EcuIdentity identity;
            readFinIdentity(firmwarePath, identity);
            firmwareIdentity = identity;
        } catch (const std::exception&) {
            // Programming goes on without an identity.
        }
    }
    log(korr::String(korr::translate("Programming %0 Firmware..."))
            .arg(firmwareDisplayName())
            .str(),
        CommsMsgInfo);

    Ecu* e = ecu();
    EcuObject* object = coProResetBootObject(e);
    if (!object)
        return send();

    std::uint64_t size = 0;
    {
        korr::TFileStream file(firmwarePath, korr::TFileStream::ModeRead |
                                                 korr::TFileStream::ModeShare |
                                                 korr::TFileStream::ModeOpenRead);
        size = file.size();
        file.close();
    }
    log(korr::String(korr::translate("Firmware image size: %0"))
            .arg((unsigned long long)size)
            .str(),
        CommsMsgInfo);
    const std::uint64_t limit = maxImageSize(e->vdf());
    log(korr::String(korr::translate("Max image size without reset: %0"))
            .arg((unsigned long long)limit)
            .str(),
        CommsMsgInfo);
    if (size <= limit) {
        log(korr::translate("Bootloader reset not required"), CommsMsgInfo);
        return send();
    }

    log(korr::translate("Checking support for bootloader reset..."), CommsMsgInfo);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    connectRequestSignals();
    connectGuarded(*requestSignals().memoryResult, [bytes](const MemoryResult& result) {
        bytes->assign(result.command.data.begin(), result.command.data.end());
    });
    connectGuarded(*requestSignals().completed, [this, bytes](EcuError code) {
        if (code != 0)
            complete(code);
        else
            onResetSupport(*bytes);
    });
    const RequestId id = readObjectBytes(*object, 0, Comms::kNoMemoryRetries);
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
    return id != 0;
}

void EcuUploadCoProcessorFirmware::onResetSupport(const std::vector<std::uint8_t>& bytes)
{
    Ecu* e = ecu();
    EcuObject* object = coProResetBootObject(e);
    if (!object) {
        complete(ecuerror::kGenericError);
        return;
    }
    // A read that brought back nothing counts as a unit without the reset.
    bool supported = false;
    if (!bytes.empty()) {
        const EcuRaw raw(bytes.data(), std::min<std::size_t>(bytes.size(), 8));
        const Var value = object->realFromRaw(object->decodeRaw(raw));
        supported = !value.isUndefined() && value.toDouble() != 0.0;
    }
    if (!supported) {
        log(korr::translate("Bootloader reset not supported"), CommsMsgError);
        complete(ecuerror::kNotSupported);
        return;
    }
    log(korr::translate("Resetting to bootloader..."), CommsMsgInfo);
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError) { onResetWritten(); });
    EcuDataRef range = object->address(0);
    range.size = 1;
    CommsCommand access;
    // The co-processor resets instead of answering.
    access.set(range, commscode::kWrite, CommsCommand::kNoReply, true);
    access.data = comms::SmallBuffer{bootloaderTriggerValue()};
    const RequestId id = e->commsApi().memoryRequest(access, Comms::kNoMemoryRetries);
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
}

void EcuUploadCoProcessorFirmware::onResetWritten()
{
    log(korr::translate("Waiting for reset..."), CommsMsgInfo);
    if (IEcuMediator* h = host())
        h->onIdentified(EcuIdentity(), PortKind::None, 0);
    if (resetWaitTimer_)
        resetWaitTimer_->fired.disconnect(this);
    resetWaitTimer_ = scheduleStep(kResetWaitMs, [this] { checkBootloader(); });
}

void EcuUploadCoProcessorFirmware::checkBootloader()
{
    log(korr::translate("Checking for bootloader..."), CommsMsgInfo);
    requestStep([this] { return ecu() ? ecu()->commsApi().identify() : RequestId(0); },
                [this](EcuError code) { onBootloaderIdentity(code); });
}

void EcuUploadCoProcessorFirmware::onBootloaderIdentity(EcuError code)
{
    if (code != 0) {
        complete(code);
        return;
    }
    Ecu* e = ecu();
    if (!e) {
        complete(ecuerror::kAborted);
        return;
    }
    const EcuIdentity identity = e->commsApi().identity();
    const Vdf* current = e->vdf();
    if (!current || !current->identity().matches(identity)) {
        IEcuMediator* h = host();
        std::shared_ptr<Vdf> found;
        try {
            if (h)
                found = h->findDefinition(EcuIdentityList{identity});
        } catch (const std::exception&) {
            found = nullptr;
        }
        if (!found) {
            complete(ecuerror::kDefinitionFileError);
            return;
        }
        if (!h->closeCalibration()) {
            complete(ecuerror::kAbortedByUser);
            return;
        }
        h->setVdf(found);
        refreshEcu();
        e = ecu();
        if (!e) {
            complete(ecuerror::kAborted);
            return;
        }
        h->onIdentified(identity, e->portKind(), e->commsApi().currentBaudRate());
        // No port open any more: nothing would ever answer.
        if (e->commsApi().state() == CommsState::Closed) {
            complete(ecuerror::kDisconnected);
            return;
        }
    }
    if (isBootloaderDefinition(e->vdf())) {
        log(korr::translate("Bootloader confirmed.  Programming..."), CommsMsgInfo);
        send();
        return;
    }
    log(korr::translate("Bootloader reset failed - loaded VDF file does not appear to be a "
                        "bootloader VDF //[META,COPRO_BOOTLOADER]."),
        CommsMsgError);
    complete(ecuerror::kIncorrectEcuType);
}

bool EcuUploadCoProcessorFirmware::send()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onSent(code); });
    restartClock();
    log(korr::translate("Sending Binary..."), CommsMsgInfo);
    Ecu* e = ecu();
    const RequestId id = e ? e->commsApi().uploadCoProcessorFile(firmwarePath) : 0;
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
    return true;
}

void EcuUploadCoProcessorFirmware::onSent(EcuError code)
{
    updateClock();
    if (code != 0) {
        log(korr::String(korr::translate("Failed programming %0."))
                .arg(firmwareDisplayName())
                .str(),
            CommsMsgError);
        complete(code);
        return;
    }
    log(korr::String(korr::translate("Programmed %0 in %1 seconds."))
            .arg(firmwareDisplayName())
            .arg(elapsedSeconds())
            .str(),
        CommsMsgInfo);
    if (firmwareIdentity.empty()) {
        log(korr::translate("Re-connecting to ECU.  This may take several seconds."), CommsMsgInfo);
        // A follow-up this transaction has already runs after the connect.
        EcuTransactionPtr reconnect(new EcuConnect(0));
        setFollowUp(reconnect.get());
        complete(0);
        return;
    }
    requestIdentity();
}

} // namespace vellora
