#include "ecu/transactions/EcuConnect.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/CoProVersion.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnectBeacons.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <string>

namespace vellora {

namespace {

const char* const kSerialObjectName = "SERIAL_OEM";
const char* const kCoProObjectName = "copro version";
const char* const kSystemConstantsList = "SYSTEM_CONSTANTS";

// The object of that name with an address, or none.
EcuObject* addressedObject(const Vdf* definition, const char* name)
{
    if (!definition)
        return nullptr;
    VdfItem* item = definition->findItem(name);
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    return object && object->address().hasAddress() ? object : nullptr;
}

// The text of bytes read from a text object: UTF-8 up to the first NUL.
korr::String connectTextOfBytes(const std::vector<std::uint8_t>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    return korr::String::fromUtf8(std::string(bytes.begin(), end));
}

// A copy of a memory result's bytes into `target`.
auto storeBytesInto(const std::shared_ptr<std::vector<std::uint8_t>>& target)
{
    return [target](const MemoryResult& result) {
        target->assign(result.command.data.begin(), result.command.data.end());
    };
}

} // namespace

// ---- EcuConnect ----

EcuConnect::EcuConnect(std::int32_t connectReason)
    : EcuTransaction(korr::translate("Connecting to ECU")),
      beaconListenerFactory(&makeZEthernetConnectBeacons), connectReason_(connectReason)
{
    setCloseConnectionOnFailure(true);
}

EcuConnect::~EcuConnect() = default;

bool EcuConnect::unitCommissioningCheck() const
{
    const Ecu* target = ecu();
    return target && target->services().unitCommissioningCheck;
}

korr::String EcuConnect::defaultPassword()
{
    const korr::String fallback(kDefaultPasswordValue);
    try {
        return korr::userSettings()
            .value(kDefaultPasswordSetting, korr::Variant(fallback))
            .toString();
    } catch (const korr::Exception&) {
        // No user settings in this process: the factory default.
        return fallback;
    }
}

bool EcuConnect::isBlankSerial(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return true;
    const auto all = [&](std::uint8_t value) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [value](std::uint8_t b) { return b == value; });
    };
    return all(0x00) || all(0xFF);
}

korr::String EcuConnect::definitionSetting(const Vdf& definition, const korr::String& name)
{
    if (const std::vector<korr::String>* row = definition.findSystemConstant(name))
        return row->size() >= 2 ? (*row)[1] : korr::String();
    if (const std::vector<korr::String>* list = definition.findStringList(kSystemConstantsList))
        for (std::size_t i = 1; i + 1 < list->size(); i += 2)
            if ((*list)[i] == name)
                return (*list)[i + 1];
    return korr::String();
}

EcuConnect::Switch EcuConnect::definitionSwitch(const Vdf& definition, const korr::String& name)
{
    const std::string text = definitionSetting(definition, name).trimmed().lower().toUtf8();
    if (text == "1" || text == "true" || text == "on" || text == "yes")
        return Switch::On;
    if (text == "0" || text == "false" || text == "off" || text == "no")
        return Switch::Off;
    return Switch::Absent;
}

bool EcuConnect::isNativeIdentity(const EcuIdentity& identity)
{
    if (std::optional<std::string> type = identity.stringValue("DefinitionType"))
        return korr::String::fromUtf8(*type).lower() == "vdf";
    if (std::optional<std::string> path = identity.stringValue("Path")) {
        const std::size_t slash = path->find_last_of("/\\");
        const std::size_t dot = path->rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            return false;
        return korr::String::fromUtf8(path->substr(dot + 1)).lower() == "vdf";
    }
    return !identity.version().empty();
}

void EcuConnect::complete(EcuError code)
{
    EcuTransactionPtr self;
    if (refCount() > 0)
        self = this;
    korr::GuardedPtr<EcuConnect> alive(this);
    stopSilence();
    EcuTransaction::complete(code);
    if (code != 0 && alive)
        if (IEcuMediator* h = host())
            h->closeConnection();
}

bool EcuConnect::run()
{
    connectRequestSignals();
    retryCount_ = 0;
    doneFlags_ &= ~(kDoneIdentified | kDoneSecurity | kDoneIspEnable);
    ispFailures_ = 0;
    gaveUp_ = false;

    Ecu* e = ecu();
    if (!e || !e->commsApi().isOpen()) {
        if (!openPort())
            return false;
        e = ecu();
    }
    if (e)
        e->setSynchronised(false);

    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onIdentify(code); });
    watchIdentify();
    if (e) {
        const PortKind kind = e->portKind();
        if (kind == PortKind::Com || kind == PortKind::Zsb || kind == PortKind::Ftdi)
            requestSignals().guiMessage->emit(korr::String());
    }
    const RequestId id = e ? e->commsApi().identify() : 0;
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
    return true;
}

bool EcuConnect::openPort()
{
    IEcuMediator* h = host();
    std::shared_ptr<CommsFactory> factory = h ? h->commsFactory() : nullptr;
    if (!factory) {
        log(korr::translate("Port could not be opened."), CommsMsgError);
        return false;
    }
    if (!h->prepareForConnecting()) {
        log(korr::translate("Failed to prepare for connecting."), CommsMsgError);
        return false;
    }
    const auto* port = dynamic_cast<const KorrCommsFactory*>(factory.get());
    portName_ = port ? port->portName() : korr::String();
    if (port && !port->portName().empty())
        log(korr::String(korr::translate("Opening Connection on %0..."))
                .arg(port->portName())
                .str(),
            CommsMsgInfo);
    else
        log(korr::translate("Opening Connection..."), CommsMsgInfo);

    refreshEcu();
    Ecu* e = ecu();
    if (!e) {
        log(korr::translate("Port could not be opened."), CommsMsgError);
        return false;
    }
    e->setContinueWithoutUnlocking(false);
    const int code = e->open(h, factory);
    if (code != 0) {
        log(korr::String(korr::translate("Failed to open the connection: %1"))
                .arg(h->errorText(EcuError(code)))
                .str(),
            CommsMsgError);
        return false;
    }
    targetSerial_ = e->portSerialNumber();
    if (e->portKind() == PortKind::Ethernet && !broadcastListener_)
        if (beaconListenerFactory) {
            broadcastListener_ = beaconListenerFactory();
            if (broadcastListener_)
                broadcastListener_->beaconHeard.connect(
                    this, [this](std::uint32_t serial, const korr::String& description) {
                        guarded([&] { onBeacon(serial, description); });
                    });
        }
    return true;
}

void EcuConnect::onBeacon(std::uint32_t serial, const korr::String& description)
{
    if (serial == targetSerial_)
        return;
    log(korr::String(
            korr::translate("Note: Detected ECU with serial number %1, trying to connect to %2"))
            .arg(unsigned(serial))
            .arg(unsigned(targetSerial_))
            .str(),
        CommsMsgInfo);
    log(korr::String(korr::translate("Note: %0")).arg(description).str(), CommsMsgInfo);
}

// ---- Identification ----

bool EcuConnect::queueIdentify()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onIdentify(code); });
    watchIdentify();
    return requestQueued(ecu() ? ecu()->commsApi().identify() : RequestId(0));
}

korr::TimerService& EcuConnect::timers()
{
    return timers_ ? *timers_ : korr::TimerService::instance();
}

void EcuConnect::watchIdentify()
{
    openFailures_ = 0;
    stopSilence();
    Ecu* e = ecu();
    const Comms* engine = e ? e->commsApi().protocol() : nullptr;
    if (engine && engine->identifyEndsByItself())
        return;
    connectGuarded(*requestSignals().progress,
                   [this](double fraction) { onIdentifyProgress(fraction); });
    armSilence();
}

void EcuConnect::armSilence()
{
    // One shot at a time: a report moves the start of the silence, and the
    // shot, when it finds the silence shorter than the limit, waits for the
    // rest.
    lastHeard_ = timers().now();
    if (!silenceShot_)
        scheduleSilence(kIdentifySilenceMs);
}

void EcuConnect::scheduleSilence(std::uint32_t milliseconds)
{
    silenceShot_ = timers().scheduleAfter(milliseconds);
    silenceShot_->fired.connect(this, [this] { guarded([this] { onSilenceShot(); }); });
}

void EcuConnect::onSilenceShot()
{
    silenceShot_.reset();
    const std::uint64_t quiet = timers().now() - lastHeard_;
    if (quiet < kIdentifySilenceMs)
        scheduleSilence(std::uint32_t(kIdentifySilenceMs - quiet));
    else
        giveUpIdentify(false);
}

void EcuConnect::stopSilence()
{
    if (!silenceShot_)
        return;
    silenceShot_->fired.disconnect(this);
    silenceShot_.reset();
}

void EcuConnect::onIdentifyProgress(double fraction)
{
    if (!isPending() || gaveUp_ || !silenceShot_)
        return;
    // The engine reports every failed open of the port as -1.
    if (fraction < 0) {
        if (++openFailures_ >= kMaxOpenFailures) {
            giveUpIdentify(true);
            return;
        }
    } else {
        openFailures_ = 0;
    }
    armSilence();
}

void EcuConnect::giveUpIdentify(bool portNotOpen)
{
    stopSilence();
    // An abort under way ends the connect through the cancel's completion.
    if (!isPending() || gaveUp_ || isAborted())
        return;
    EcuTransactionPtr self;
    if (refCount() > 0)
        self = this;
    gaveUp_ = true;
    if (Ecu* e = ecu(); e && pendingRequestId() != 0)
        e->commsApi().cancelRequest(pendingRequestId());
    if (!isPending())
        return;
    if (portNotOpen) {
        log(portName_.empty()
                ? korr::String(korr::translate("Cannot open the port."))
                : korr::String(korr::translate("Cannot open port %0.")).arg(portName_).str(),
            CommsMsgError);
        complete(ecuerror::kInvalidPort);
    } else {
        log(korr::translate("The ECU did not answer."), CommsMsgError);
        complete(ecuerror::kRx | ecuerror::kTimeout);
    }
}

void EcuConnect::retryIdentify()
{
    if (retryCount_ > kMaxIdentifyRetries) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    ++retryCount_;
    queueIdentify();
}

void EcuConnect::scheduleIdentify()
{
    korr::TimerService& timers = timers_ ? *timers_ : korr::TimerService::instance();
    if (retryShot_)
        retryShot_->fired.disconnect(this);
    retryShot_ = timers.scheduleAfter(kBusyRetryMs);
    retryShot_->fired.connect(this, [this] {
        guarded([this] {
            if (!isPending())
                return;
            // Nothing was in flight for an abort to cancel.
            if (isAborted())
                complete(ecuerror::kAborted);
            else
                queueIdentify();
        });
    });
}

void EcuConnect::onIdentify(EcuError code)
{
    stopSilence();
    if (gaveUp_)
        return;
    if (code != 0) {
        complete(code);
        return;
    }
    Ecu* e = ecu();
    if (!e) {
        complete(ecuerror::kAborted);
        return;
    }
    EcuIdentity identity = e->commsApi().identity();
    identity.setNumber("ConnectReason", std::uint64_t(std::uint32_t(connectReason_)));
    const bool xcpNotSupported = identity.has("IsXcpIdentityNotSupported");

    if (!expectedIdentity.empty() && !identity.matches(expectedIdentity)) {
        log(korr::translate("ECU identity mismatch."), CommsMsgError);
        complete(ecuerror::kIncorrectEcuType);
        return;
    }

    Vdf* loaded = e->vdf();
    if (loaded && (options & kOptionKeepDefinition)) {
        // The loaded definition stays.
    } else if (!(options & kOptionForceSelect) && loaded && loaded->identity().matches(identity)) {
        const bool selected = checkNewerDefinition(identity);
        if (!isPending())
            return;
        if (selected)
            if (Vdf* definition = ecu() ? ecu()->vdf() : nullptr)
                identity = definition->identity();
    } else {
        const EcuError result = selectDefinition(identity);
        if (result != 0) {
            if (!isPending())
                return;
            if (xcpNotSupported) {
                // Nothing would ever identify again: end here rather than
                // stay pending for good.
                complete(result);
                return;
            }
            if (result == ecuerror::kBusy) {
                retryCount_ = 0;
                scheduleIdentify();
            } else {
                retryIdentify();
            }
            return;
        }
        if (Vdf* definition = ecu() ? ecu()->vdf() : nullptr)
            identity = definition->identity();
    }
    afterIdentified(identity);
}

bool EcuConnect::checkNewerDefinition(const EcuIdentity& identity)
{
    IEcuMediator* h = host();
    if (!h)
        return false;
    if (h->hasNewerDefinition(identity))
        return selectDefinition(identity) == 0;
    std::shared_ptr<Vdf> installed;
    try {
        installed = h->findDefinition(EcuIdentityList{identity});
    } catch (const korr::Exception&) {
        return false;
    }
    const Vdf* loaded = ecu() ? ecu()->vdf() : nullptr;
    if (!installed || !loaded)
        return false;
    const korr::String loadedVersion = loaded->version();
    const korr::String installedVersion = installed->version();
    if (!loadedVersion.empty() && !installedVersion.empty() && loadedVersion != installedVersion)
        return selectDefinition(identity) == 0;
    return false;
}

void EcuConnect::afterIdentified(EcuIdentity identity)
{
    Ecu* e = ecu();
    if (!e) {
        complete(ecuerror::kAborted);
        return;
    }
    e->commsApi().onDefinitionLoaded(e->vdf());
    doneFlags_ |= kDoneIdentified;
    if (IEcuMediator* h = host())
        h->onIdentified(identity, e->portKind(), e->commsApi().currentBaudRate());
    refreshEcu();
    e = ecu();
    if (!e) {
        complete(ecuerror::kAborted);
        return;
    }
    if (const Vdf* definition = e->vdf()) {
        if (definition->restrictedToIsp && !(options & kOptionAllowIspRestricted)) {
            // The completion asks the host to close the connection.
            complete(ecuerror::kIspRestricted);
            return;
        }
        runChecks();
        return;
    }
    // The comms engine dropped the definition: a closed connection says
    // so itself.
    if (e->commsApi().state() == CommsState::Closed)
        return;
    log(korr::translate("ECU was reset due to identity mismatch."), CommsMsgError);
    complete(ecuerror::kDefinitionFileError);
}

// ---- The checks after identification ----

void EcuConnect::runChecks()
{
    Ecu* e = ecu();
    if (!e) {
        complete(ecuerror::kAborted);
        return;
    }
    if (e->commsApi().isStopping()) {
        complete(0);
        return;
    }
    if ((options & kOptionIspEnable) && !(doneFlags_ & kDoneIspEnable)) {
        connectRequestSignals();
        connectGuarded(*requestSignals().completed, [this](EcuError code) { onIspEnable(code); });
        const RequestId id = e->writeIspEnable(1);
        attachRequestSignals(id);
        if (id != 0)
            return;
        doneFlags_ |= kDoneIspEnable;
    }
    if ((options & kOptionSecurity) && !(doneFlags_ & kDoneSecurity) &&
        !e->continueWithoutUnlocking()) {
        if (queueSecurityRead())
            return;
        doneFlags_ |= kDoneSecurity;
    }
    readSerialNumber();
}

bool EcuConnect::securityDone() const
{
    const Ecu* e = ecu();
    return !(options & kOptionSecurity) || (doneFlags_ & kDoneSecurity) ||
           (e && e->continueWithoutUnlocking());
}

void EcuConnect::onIspEnable(EcuError code)
{
    Ecu* e = ecu();
    const bool withoutUnlocking = e && e->continueWithoutUnlocking();
    if ((code & ecuerror::kAborted) && (withoutUnlocking || isAborted())) {
        complete(code);
        return;
    }
    if (!e || !e->vdf()) {
        complete(ecuerror::kAborted);
        return;
    }
    if (code == 0 || withoutUnlocking) {
        doneFlags_ |= kDoneIspEnable;
    } else {
        // The checks write it again at their next pass; a unit that keeps
        // refusing it ends the connect instead of looping for good.
        doneFlags_ &= ~kDoneIspEnable;
        if (++ispFailures_ >= kMaxIspEnableFailures) {
            complete(code);
            return;
        }
    }
    if (securityDone()) {
        runChecks();
        return;
    }
    if (!queueSecurityRead()) {
        doneFlags_ |= kDoneSecurity;
        runChecks();
    }
}

bool EcuConnect::queueSecurityRead()
{
    Ecu* e = ecu();
    if (!e)
        return false;
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onSecurityState(code); });
    const RequestId id = e->commsApi().readSecurityState();
    attachRequestSignals(id);
    return id != 0;
}

void EcuConnect::onSecurityState(EcuError code)
{
    if (code == 0) {
        doneFlags_ |= kDoneSecurity;
        runChecks();
    } else if ((code & ecuerror::kKindMask) == ecuerror::kSecured) {
        doneFlags_ &= ~kDoneSecurity;
        unlock();
    } else {
        complete(code);
    }
}

bool EcuConnect::tryPassword(const korr::String& password)
{
    Ecu* e = ecu();
    if (!e)
        return false;
    connectRequestSignals();
    // Whatever the write answers, the security state tells whether the
    // password was accepted.
    connectGuarded(*requestSignals().completed, [this](EcuError) {
        if (isAborted()) {
            complete(ecuerror::kAborted);
            return;
        }
        if (!queueSecurityRead())
            complete(ecuerror::kRequestNotCreated);
    });
    const RequestId id = e->commsApi().writePassword(password);
    attachRequestSignals(id);
    return id != 0;
}

void EcuConnect::unlock()
{
    while (passwordIndex_ < passwords.size()) {
        const korr::String candidate = passwords[passwordIndex_++];
        if (!candidate.empty() && tryPassword(candidate))
            return;
    }
    IEcuMediator* h = host();
    if (!(doneFlags_ & kDoneStoredPassword)) {
        doneFlags_ |= kDoneStoredPassword;
        const korr::String stored = h ? h->storedPassword() : korr::String();
        if (!stored.empty() && tryPassword(stored))
            return;
    }
    if (!(doneFlags_ & kDoneDefaultPassword)) {
        doneFlags_ |= kDoneDefaultPassword;
        const korr::String fallback = defaultPassword();
        if (!fallback.empty() && tryPassword(fallback))
            return;
    }
    if (!h) {
        complete(ecuerror::kAbortedByUser);
        return;
    }
    PasswordPromptAction action = PasswordPromptAction::Cancel;
    const korr::String typed = h->promptPassword(connectReason_, action);
    if (action == PasswordPromptAction::DestroySecureCalibration) {
        Ecu* e = ecu();
        requestStep([e] { return e ? e->commsApi().destroySecureCalibration() : RequestId(0); },
                    [this](EcuError) {
                        if (isAborted())
                            complete(ecuerror::kAborted);
                        else if (!queueSecurityRead())
                            complete(ecuerror::kRequestNotCreated);
                    });
        return;
    }
    if (action == PasswordPromptAction::ContinueLocked) {
        if (Ecu* e = ecu())
            e->setContinueWithoutUnlocking(true);
        runChecks();
        return;
    }
    if (!typed.empty() && action != PasswordPromptAction::Cancel) {
        if (!tryPassword(typed))
            complete(ecuerror::kRequestNotCreated);
        return;
    }
    complete(ecuerror::kAbortedByUser);
}

// ---- Serial number and co-processor version ----

void EcuConnect::readSerialNumber()
{
    Ecu* e = ecu();
    const Vdf* definition = e ? e->vdf() : nullptr;
    if (!definition) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    EcuObject* object = addressedObject(definition, kSerialObjectName);
    if (!object) {
        readCoProVersion();
        return;
    }
    serialBytes_.clear();
    if (const EcuString* text = object->asEcuString())
        serialCount_ = std::max(1, int(text->length()));
    else
        serialCount_ = std::max(1, object->siteCount(e->calibration()));
    log(korr::translate("Reading serial number..."), CommsMsgInfo);
    readSerialElement(0);
}

void EcuConnect::readSerialElement(int index)
{
    Ecu* e = ecu();
    EcuObject* object = e ? addressedObject(e->vdf(), kSerialObjectName) : nullptr;
    if (!object) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    connectRequestSignals();
    setRequestTag(index);
    connectGuarded(*requestSignals().memoryResult, storeBytesInto(bytes));
    connectGuarded(*requestSignals().completed, [this, index, bytes](EcuError code) {
        if (code != 0) {
            log(korr::translate("Failed to read serial number."), CommsMsgError);
            complete(code);
            return;
        }
        serialBytes_.insert(serialBytes_.end(), bytes->begin(), bytes->end());
        if (index + 1 < serialCount_) {
            readSerialElement(index + 1);
            return;
        }
        if (unitCommissioningCheck() && isBlankSerial(serialBytes_)) {
            complete(ecuerror::kUnitNotCommissioned);
            return;
        }
        if (Ecu* owner = ecu())
            owner->storeSerialNumber(serialBytes_);
        log(korr::translate("Read serial number successfully."), CommsMsgInfo);
        readCoProVersion();
    });
    const RequestId id = e->readObject(*object, index);
    attachRequestSignals(id);
    if (id == 0)
        complete(ecuerror::kRequestNotCreated);
}

void EcuConnect::readCoProVersion()
{
    Ecu* e = ecu();
    EcuObject* object = e ? addressedObject(e->vdf(), kCoProObjectName) : nullptr;
    if (!object) {
        finish();
        return;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    connectRequestSignals();
    connectGuarded(*requestSignals().memoryResult, storeBytesInto(bytes));
    connectGuarded(*requestSignals().completed, [this, bytes](EcuError code) {
        if (code != 0) {
            complete(code);
            return;
        }
        const korr::String text = connectTextOfBytes(*bytes);
        log(korr::translate("CoPro version: ") + text, CommsMsgInfo);
        if (Ecu* owner = ecu())
            owner->setCoProVersion(text);
        finish();
    });
    log(korr::translate("Reading CoPro version..."), CommsMsgInfo);
    std::uint32_t length = 0;
    if (const EcuString* text = object->asEcuString())
        length = std::uint32_t(std::max<std::uint16_t>(text->length(), 1)) * object->elementSize();
    const RequestId id = e->readObject(*object, 0, length);
    attachRequestSignals(id);
    if (id == 0) {
        log(korr::translate("Cannot create CoPro version read request."), CommsMsgError);
        complete(ecuerror::kRequestNotCreated);
    }
}

void EcuConnect::finish()
{
    warnOfOldCoPro();
    applyCompatibilitySettings();
    complete(0);
}

void EcuConnect::warnOfOldCoPro()
{
    const Ecu* e = ecu();
    if (!e)
        return;
    const korr::String stored = e->coProVersion().trimmed();
    if (stored.empty())
        return;
    const CoProVersion version(stored);
    if (!version.isValid()) {
        log(korr::translate("CoPro version parse failed"), CommsMsgWarning);
        return;
    }
    const Vdf* definition = e->vdf();
    if (!definition)
        return;
    const korr::String recommendedText =
        definitionSetting(*definition, kRecommendedCoProSetting).trimmed();
    const CoProVersion recommended(recommendedText);
    if (recommended.isValid() && version < recommended)
        log(korr::String(korr::translate("CoPro version %0 is outdated and may have compatibility "
                                         "issues with %1.  Upgrading to at least CoPro version %2 "
                                         "is recommended."))
                .arg(stored)
                .arg(definition->identity().displayNameOrUnknown())
                .arg(recommendedText)
                .str(),
            CommsMsgWarning);
}

void EcuConnect::applyCompatibilitySettings()
{
    Ecu* e = ecu();
    const Vdf* definition = e ? e->vdf() : nullptr;
    if (!definition || !isNativeIdentity(definition->identity()))
        return;
    const Switch readSetting = definitionSwitch(*definition, CommsApi::kReadOptimizeSetting);
    const Switch writeSetting = definitionSwitch(*definition, CommsApi::kWriteOptimizeSetting);
    bool readOpt = readSetting != Switch::Off;
    bool writeOpt = writeSetting != Switch::Off;
    bool multiPackets = true;
    if (readSetting == Switch::Absent || writeSetting == Switch::Absent) {
        const bool isZr80m =
            korr::String::fromUtf8(definition->identity().name()).trimmed() == "ZR80_M";
        const korr::String text = e->coProVersion().trimmed();
        const CoProVersion version(text);
        if ((!text.empty() || isZr80m) && version.isValid()) {
            if (version < CoProVersion(isZr80m ? "02S12" : "03x00")) {
                if (readSetting == Switch::Absent)
                    readOpt = false;
                if (writeSetting == Switch::Absent)
                    writeOpt = false;
                if (!readOpt || !writeOpt)
                    log(korr::translate("Disabling comms read/write optimizations due to legacy "
                                        "CoPro firmware.  This will result in less efficient "
                                        "bandwidth usage."),
                        CommsMsgInfo);
            }
            if (isZr80m && version < CoProVersion("04S01")) {
                log(korr::translate("Disabling multiple command packets due to legacy CoPro "
                                    "firmware (< 04S01).  This will result in less efficient "
                                    "bandwidth usage."),
                    CommsMsgInfo);
                multiPackets = false;
            } else if (!isZr80m && version < CoProVersion("01x07")) {
                log(korr::translate("Disabling multiple command packets due to legacy CoPro "
                                    "firmware (< 01x07).  This will result in less efficient "
                                    "bandwidth usage."),
                    CommsMsgInfo);
                multiPackets = false;
            }
        }
    }
    e->commsApi().setReadOptimization(readOpt);
    e->commsApi().setWriteOptimization(writeOpt);
    e->commsApi().setMultiplePackets(multiPackets);
}

// ---- EcuCheckNotRunning ----

EcuCheckNotRunning::EcuCheckNotRunning() : EcuTransaction(korr::translate("Check Not Running Flag"))
{}

bool EcuCheckNotRunning::run()
{
    if (isReady()) {
        check();
        return true;
    }
    // Held by the host while it runs; it holds this transaction as its
    // follow-up and runs it again once connected. This transaction may be
    // gone afterwards. As with every hand-over, the answer is the host's
    // start of the connect, so that a started connect is not reported as a
    // failed start.
    return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuConnect(0)));
}

void EcuCheckNotRunning::check()
{
    connectRequestSignals();
    Ecu* e = ecu();
    if (!e || !e->vdf()) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    if (!e->stat1Object()) {
        complete(0);
        return;
    }
    log(korr::translate("Checking not running flag..."), CommsMsgInfo);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    auto answered = std::make_shared<bool>(false);
    connectGuarded(*requestSignals().memoryResult, [bytes, answered](const MemoryResult& result) {
        bytes->assign(result.command.data.begin(), result.command.data.end());
        *answered = true;
    });
    connectGuarded(*requestSignals().completed, [this, bytes, answered](EcuError code) {
        if (code != 0) {
            complete(code);
            return;
        }
        if (!*answered) {
            // The read ended without bringing back a value.
            complete(ecuerror::kUnspecified);
            return;
        }
        onValue(*bytes);
    });
    const RequestId id = e->readStat1();
    attachRequestSignals(id);
    if (id == 0) {
        log(korr::translate("Cannot create STAT1 request."), CommsMsgError);
        complete(ecuerror::kRequestNotCreated);
    }
}

void EcuCheckNotRunning::onValue(const std::vector<std::uint8_t>& bytes)
{
    Ecu* e = ecu();
    const EcuObject* stat1 = e ? e->stat1Object() : nullptr;
    if (!stat1) {
        complete(ecuerror::kDefinitionFileError);
        return;
    }
    const EcuRaw raw(bytes.data(), std::min<std::size_t>(bytes.size(), 8));
    const Var value = stat1->decodeRaw(raw);
    const std::uint64_t bits = value.isUndefined() ? 0 : std::uint64_t(value.toDouble());
    if (bits & kRunningBit) {
        log(korr::translate("System is running."), CommsMsgError);
        IEcuMediator* h = host();
        if (!noPrompt() && h && h->requestEngineStop()) {
            check();
            return;
        }
        complete(ecuerror::kNotRunningFlagSet);
        return;
    }
    log(korr::translate("System is not running."), CommsMsgInfo);
    complete(0);
}

} // namespace vellora
