#include "ecu/transactions/EcuUploadFirmwareBase.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/firmware/FirmwareIdentity.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"

namespace vellora {

namespace {
// A user setting read as one byte; the fallback when it is absent, not a
// number or out of 0..255, or when the process has no user settings.
std::uint8_t firmwareByteSetting(const char* key, std::uint8_t fallback)
{
    try {
        bool ok = false;
        const std::int64_t value =
            korr::userSettings().value(key, korr::Variant(int(fallback))).toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return fallback;
        return std::uint8_t(value);
    } catch (const korr::Exception&) {
        return fallback;
    }
}
} // namespace

std::uint8_t EcuUploadFirmwareBase::ispEnableCode()
{
    return firmwareByteSetting(kIspEnableCodeSetting, 1);
}

std::uint8_t EcuUploadFirmwareBase::bootloaderTriggerValue()
{
    return firmwareByteSetting(kBootloaderTriggerSetting, 1);
}

EcuUploadFirmwareBase::EcuUploadFirmwareBase(const korr::String& title) : EcuTransaction(title)
{
    waitStart_ = clockNow();
}

EcuUploadFirmwareBase::~EcuUploadFirmwareBase()
{
    if (retryTimer_)
        retryTimer_->fired.disconnect(this);
}

korr::TimerService& EcuUploadFirmwareBase::timers()
{
    return timers_ ? *timers_ : korr::TimerService::instance();
}

void EcuUploadFirmwareBase::loadIdentity(const korr::String& path)
{
    EcuIdentity identity;
    if (!readFirmwareIdentity(path, identity))
        identity = EcuIdentity();
    firmwareIdentity = identity;
}

korr::String EcuUploadFirmwareBase::firmwareDisplayName() const
{
    if (firmwareIdentity.empty())
        return anonymousFirmwareName();
    return firmwareIdentity.displayNameOrUnknown();
}

bool EcuUploadFirmwareBase::matchesFirmware(const EcuIdentity& identity) const
{
    return firmwareIdentity.matches(identity) || firmwareIdentity.matches(identity.baseIdentity());
}

korr::RefCountedGuardedPtr<korr::TimerSingleShot>
EcuUploadFirmwareBase::scheduleStep(std::uint32_t ms, std::function<void()> body)
{
    auto shot = timers().scheduleAfter(ms);
    shot->fired.connect(this, [this, body = std::move(body)] {
        guarded([&] {
            if (!isPending())
                return;
            // Nothing was in flight for an abort to cancel.
            if (isAborted())
                complete(ecuerror::kAborted);
            else
                body();
        });
    });
    return shot;
}

RequestId EcuUploadFirmwareBase::readObjectBytes(const EcuObject& object, std::uint32_t length,
                                                 int retries, int maxOpLength)
{
    Ecu* e = ecu();
    if (!e || !e->commsApi().protocol())
        return 0;
    EcuDataRef range = object.address(0);
    if (!range.hasAddress())
        return 0;
    if (length != 0)
        range.size = length;
    CommsCommand access;
    access.set(range, commscode::kRead, access.option, true);
    return e->commsApi().memoryRequest(access, retries, maxOpLength);
}

bool EcuUploadFirmwareBase::requestIdentity()
{
    return requestStep([this] { return ecu() ? ecu()->commsApi().identify() : RequestId(0); },
                       [this](EcuError code) { verifyIdentity(code); });
}

void EcuUploadFirmwareBase::retryLater()
{
    if (retryTimer_)
        retryTimer_->fired.disconnect(this);
    retryTimer_ = scheduleStep(kRetryMs, [this] { requestIdentity(); });
}

void EcuUploadFirmwareBase::verifyIdentity(EcuError code)
{
    if (code != 0) {
        if (IEcuMediator* h = host())
            h->closeConnection();
        complete(code);
        return;
    }
    Ecu* e = ecu();
    EcuIdentity identity = e ? e->commsApi().identity() : EcuIdentity();
    if (matchesFirmware(identity)) {
        identity.setNumber("ConnectReason", kVerifyConnectReason);
        const EcuError result = selectDefinition(identity);
        if (result == ecuerror::kBusy) {
            retryLater();
            return;
        }
        log(korr::translate("ECU name verified"), CommsMsgInfo);
        // After 5 and 8 the selection completed the transaction already;
        // this second completion is then ignored.
        if (isPending())
            complete(result);
        return;
    }
    const std::uint64_t now = clockNow();
    if (!resetPrompted_) {
        if (now - waitStart_ > kResetPromptAfterMs) {
            if (IEcuMediator* h = host())
                h->promptResetEcu(kResetWhileWaiting);
            resetPrompted_ = true;
            waitStart_ = clockNow();
        }
        retryLater();
        return;
    }
    if (now - waitStart_ > kFailAfterPromptMs) {
        log(korr::translate("ECU name verification failed"), CommsMsgError);
        complete(ecuerror::kIncorrectEcuType);
        if (IEcuMediator* h = host())
            h->closeConnection();
        return;
    }
    retryLater();
}

} // namespace vellora
