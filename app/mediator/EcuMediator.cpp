#include "app/mediator/EcuMediator.h"

#include "app/installation/EcuInfoPage.h"
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuErrorText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

using namespace vellora;

namespace {

const korr::String kRateKey("port/fastest_measurement_rate");
constexpr double kDefaultRate = 10.0;

constexpr std::uint32_t kConnected = 0x01;
constexpr std::uint32_t kSynchronised = 0x02;
constexpr std::uint32_t kOffline = 0x10;

// The user-settings key of a port type's baud rate; null for the others.
const char* baudKey(PortKind kind)
{
    switch (kind) {
    case PortKind::Com:
        return "port/com/baud";
    case PortKind::Zsb:
        return "port/zsb/baud";
    case PortKind::Ftdi:
        return "port/ftdi/baud";
    default:
        return nullptr;
    }
}

// A watched object's reading as a whole number; none for one that is no
// number or lies beyond 64 bits (the ECU may send any bit pattern).
std::optional<std::int64_t> wholeReading(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return std::int64_t(value);
}

} // namespace

EcuMediator::EcuMediator(IMediatorHost& host, IMediatorDialogs& dialogs, Clock clock)
    : host_(host), dialogs_(dialogs), clock_(std::move(clock))
{
    if (!clock_.nowMs) {
        auto watch = std::make_shared<korr::StopWatch>();
        clock_.nowMs = [watch] { return std::int64_t(watch->elapsedMs()); };
    }
    if (!clock_.sleepMs)
        clock_.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    korr::logging::logInfo("EcuMediator::EcuMediator");
    fastestMeasurementRate_ = readMeasurementRate();

    ecuObject_ = std::make_unique<Ecu>(host_.ecuServices());
    ecu_ = ecuObject_.get();
    ecuObject_->setMediatorPresent(true);
    ecuObject_->setCommandHistory(host_.commandHistory());
    ecuObject_->calibrationReset.connect(this, &EcuMediator::onEcuCalReset);
    // A log map's cells are saved with the calibration.
    ecuObject_->logMapChanged.connect(this, [this](LogMap*, int, int) { setModified(true); });
    ecuObject_->commsApi().setMeasurementRate(fastestMeasurementRate_);
    ecuObject_->serialNumberChanged.connect(this, &EcuMediator::onReadSerialNumber);
    installValueLimits();

    statusMessages_ = std::make_unique<StatusMessageModel>();
    if (EcuInstallHandler* installs = host_.installHandler())
        installs->message.connect(this, [this](const korr::String& text, int level) {
            statusMessages_->add(text, CommsMsgLevel(stateCodeLevel(level)));
        });
    if (EcuInstallHandler* installs = host_.installHandler())
        installs->changed.connect(this, [this](EcuInstallHandler*) { onInstallationsChanged(); });
}

EcuMediator::~EcuMediator()
{
    korr::logging::logInfo("EcuMediator::~EcuMediator");
    if (EcuInstallHandler* installs = host_.installHandler())
        installs->message.disconnect(this);
    if (EcuInstallHandler* installs = host_.installHandler())
        installs->changed.disconnect(this);
    destroyEcu();
}

void EcuMediator::destroyEcu()
{
    if (!ecuObject_)
        return;
    securityWatch_.unbind();
    checksumWatch_.unbind();
    calibrationWatch_.disconnect();
    watchedCalibration_ = nullptr;
    ecuObject_->commsApi().clearDataListeners();
    ecuObject_->serialNumberChanged.disconnect(this);
    ecuObject_->calibrationReset.disconnect(this);
    ecuObject_->logMapChanged.disconnect(this);
    ecuObject_->setCommandHistory(nullptr);
    ecuObject_->setDefinition(nullptr);
    ecuObject_.reset();
    definition_.reset();
}

double EcuMediator::readMeasurementRate() const
{
    // A setting that is no positive number (an edited file) would give the
    // engine a live-data period of 0 ms: the default stands in for it.
    bool ok = false;
    const double rate =
        host_.appSettings().value(kRateKey, korr::Variant(kDefaultRate)).toDouble(&ok);
    return ok && std::isfinite(rate) && rate > 0.0 ? rate : kDefaultRate;
}

std::int64_t EcuMediator::nowMs() const
{
    return clock_.nowMs();
}

void EcuMediator::pause(int ms) const
{
    clock_.sleepMs(ms);
}

// ---- The transactions' host ----

Ecu* EcuMediator::ecu()
{
    return ecu_.get();
}

void EcuMediator::setVdf(const std::shared_ptr<Vdf>& definition)
{
    korr::logging::logInfo("EcuMediator::setVdf: ",
                           definition ? definition->identity().toJson() : std::string("(none)"));
    Ecu* target = ecu();
    if (!target)
        return;
    host_.lockRedraw();
    onEcuVdfBeforeReset();
    definition_ = definition;
    target->setDefinition(definition.get());
    target->commsApi().onDefinitionLoaded(definition.get());
    onEcuVdfReset();
    host_.unlockRedraw();
}

bool EcuMediator::runImmediately(EcuTransaction* transaction, const TransactionSignals& signals)
{
    korr::logging::logInfo("EcuMediator::runImmediately: ", transaction->title());
    EcuTransactionPtr keep(transaction);
    // A transaction that refuses to start by completing tells the client
    // itself: its failure is then reported once, with its own code.
    bool told = false;
    const korr::SignalConnectionTemporary listening =
        signals.completed->connect([&told](EcuError) { told = true; });
    const bool started = transaction->start(this, signals);
    listening.disconnect();
    if (started) {
        if (keep && keep->isPending())
            activeTransactions_.push_back(keep);
        return true;
    }
    if (!told)
        signals.completed->emit(ecuerror::kOperationFailed);
    return false;
}

void EcuMediator::transactionComplete(EcuTransaction* transaction, EcuError error)
{
    korr::logging::logInfo("EcuMediator::transactionComplete: ", transaction->title(), " ", error);
    const bool disconnect = error != 0 && transaction->closeConnectionOnFailure();
    removeTransaction(transaction);
    // A transaction may have given the Ecu another calibration (a connect's
    // read): its edits are unsaved changes too.
    watchCalibration();
    if (disconnect)
        closeConnectionNow();
    host_.refreshCommands();
    if (error == ecuerror::kIspRestricted)
        autoFirmwareUpgrade();
}

void EcuMediator::removeTransaction(EcuTransaction* transaction)
{
    korr::logging::logInfo("EcuMediator::removeTransaction");
    // Unlink first, release afterwards: the last reference may destroy the
    // transaction, which must not happen while the list is being edited.
    std::vector<EcuTransactionPtr> unlinked;
    auto kept = std::stable_partition(
        activeTransactions_.begin(), activeTransactions_.end(),
        [transaction](const EcuTransactionPtr& entry) { return entry.get() != transaction; });
    std::move(kept, activeTransactions_.end(), std::back_inserter(unlinked));
    activeTransactions_.erase(kept, activeTransactions_.end());
}

bool EcuMediator::runWithProgress(EcuTransaction* transaction, const korr::String& message)
{
    host_.closeStartPage();
    for (const auto& dialog : std::vector<korr::GuardedPtr<IEcuProgressView>>(progressDialogs_))
        if (dialog && dialog->isDone())
            dialog->requestClose();
    if (IFirmwareWindow* wizard = dialogs_.firmwareWindow(); wizard && wizard->onLastPage())
        wizard->requestClose();
    std::erase_if(progressDialogs_, [](const auto& dialog) { return !dialog; });

    EcuTransactionPtr keep(transaction);
    TransactionSignals signals;
    korr::GuardedPtr<IEcuProgressView> dialog(
        dialogs_.createProgressDialog(message, transaction, signals));
    if (dialog)
        dialog->show();
    const bool started = runImmediately(transaction, signals);
    if (dialog)
        dialog->paintNow();
    if (dialog)
        progressDialogs_.push_back(dialog);
    return started;
}

bool EcuMediator::runWithProgress(EcuTransaction* transaction, const korr::String& message,
                                  std::function<void(EcuError, EcuTransaction*)> onDone)
{
    transaction->completedSignal.connect(this, std::move(onDone));
    return runWithProgress(transaction, message);
}

bool EcuMediator::runWithProgressModal(EcuTransaction* transaction, const korr::String& message)
{
    EcuTransactionPtr keep(transaction);
    TransactionSignals signals;
    IEcuProgressView* dialog = dialogs_.createProgressDialog(message, transaction, signals);
    const bool started = runImmediately(transaction, signals);
    int result = 0;
    if (dialog) {
        result = dialog->showModal();
        dialogs_.destroyProgressDialog(dialog);
    }
    return result == IEcuProgressView::kOk && started;
}

void EcuMediator::abortActiveTransactions()
{
    korr::logging::logInfo("EcuMediator::abortActiveTransactions");
    for (const EcuTransactionPtr& entry : std::vector<EcuTransactionPtr>(activeTransactions_))
        if (entry)
            entry->abort();
    pause(100);
    korr::logging::logInfo("EcuMediator::abortActiveTransactions: dialogs");
    for (const auto& dialog : std::vector<korr::GuardedPtr<IEcuProgressView>>(progressDialogs_))
        if (dialog && !dialog->isDone())
            dialog->abort();
    pause(100);
}

void EcuMediator::onSettingsChanged()
{
    const double rate = readMeasurementRate();
    if (rate == fastestMeasurementRate_)
        return;
    fastestMeasurementRate_ = rate;
    if (Ecu* target = ecu())
        target->commsApi().setMeasurementRate(rate);
}

void EcuMediator::setModified(bool on)
{
    if (on == modified_)
        return;
    modified_ = on;
    host_.refreshTitle();
}

void EcuMediator::setExtendedLimits(bool on)
{
    if (on == extendedLimits_)
        return;
    extendedLimits_ = on;
    extendedLimitsChanged.emit(on);
    host_.refreshCommands();
}

// ---- The comms engine's client ----

std::shared_ptr<korr::CaptureSink> EcuMediator::commsMonitor()
{
    return host_.commsCapture();
}

void EcuMediator::requestProgress(RequestId, double fraction)
{
    host_.setStatusProgress(fraction);
}

RequestId EcuMediator::nextTransactionId()
{
    return ++transactionCounter_;
}

korr::String EcuMediator::errorText(EcuError code)
{
    return ecuErrorText(code);
}

// ---- The connection ----

std::shared_ptr<CommsFactory> EcuMediator::commsFactory()
{
    txcore::PortSettings settings(host_.appSettings());
    return txcore::connectFactoryOrSelect(settings, [this] { return dialogs_.selectPortModal(); });
}

void EcuMediator::doConnect()
{
    korr::logging::logInfo("EcuMediator::doConnect");
    if (!checkAndPromptSave(0))
        return;
    closeConnection();
    if (disconnecting_)
        reconnectPending_ = true;
    else
        startConnect();
}

void EcuMediator::startConnect()
{
    host_.clearCommsCapture();
    reconnectPending_ = false;
    if (autoStoreQuestion_)
        autoStoreQuestion_->requestClose();
    autoStorePromptPosted_ = false;
    EcuTransactionPtr connect(new EcuConnect(0));
    EcuTransactionPtr synchronise(new EcuSynchronizeCal(0));
    connect->setFollowUp(korr::GuardedPtr<EcuTransaction>(synchronise.get()));
    // Only a dialog made for this run is hooked: when none was made, the
    // newest of the list belongs to an earlier run and has its hook already.
    const std::vector<korr::GuardedPtr<IEcuProgressView>> earlier = progressDialogs_;
    runWithProgress(connect.get(), korr::String("Connecting to ECU"));
    IEcuProgressView* made = progressDialogs_.empty() ? nullptr : progressDialogs_.back().get();
    for (const auto& dialog : earlier)
        if (dialog.get() == made)
            made = nullptr;
    if (made)
        if (korr::Signal<>* clicked = made->changeConnectionClicked())
            clicked->connect(this, &EcuMediator::onChangeConnection);
}

void EcuMediator::reconnect()
{
    korr::logging::logInfo("EcuMediator::reconnect");
    EcuTransactionPtr connect(new EcuConnect(0));
    runWithProgress(connect.get(), korr::String("Reconnect"));
}

void EcuMediator::onChangeConnection()
{
    if (portSelectionDialog_) {
        portSelectionDialog_->raise();
        return;
    }
    portSelectionDialog_ = dialogs_.openPortSelection([this] { doConnect(); });
}

void EcuMediator::closeConnection()
{
    closeConnectionNow();
}

void EcuMediator::closeConnectionNow()
{
    korr::logging::logInfo("EcuMediator::closeConnection_i");
    Ecu* target = ecu();
    if (!target || !target->commsApi().isOpen())
        return;
    abortActiveTransactions();
    disconnecting_ = true;
    target->commsApi().disconnect();
}

void EcuMediator::closeConnectionAndWait()
{
    korr::logging::logInfo("EcuMediator::closeConnectionAndWait");
    Ecu* target = ecu();
    if (!target || !target->commsApi().isOpen())
        return;
    abortActiveTransactions();
    disconnecting_ = true;
    if (Comms* protocol = target->commsApi().protocol())
        protocol->disconnect(DisconnectMode::StopAndWait);
}

bool EcuMediator::prepareForConnecting()
{
    if (!dialogs_.confirmSafetyWarning())
        return false;
    statusMessages_->clear();
    host_.resetConnectionViews();
    host_.resetStatusBar();
    clearIssued_ = false;
    return true;
}

void EcuMediator::onConnected(EcuError error)
{
    korr::logging::logInfo("EcuMediator::onConnected: ", error);
    Ecu* target = ecu();
    // The connect's synchronise may have brought a new image: the change
    // handler follows it, and taking it in is no edit of the user's.
    if (target && target->calibration()) {
        const bool wasModified = modified_;
        watchCalibration();
        calDataHash_ = target->calibration()->getCalDataHash();
        setModified(wasModified);
    }
    autoStoreOn_ = isAutoStoreOn();
    if (error != 0 || !target)
        return;
    target->setCalibrationLoaded(true);
    target->ecuChanged();
    if (host_.appSettings()
            .value(korr::String("port/find_matching_cal_on_connect2"), korr::Variant(true))
            .toBool())
        openMatchingCal(1);
}

void EcuMediator::storeBaudRate(PortKind kind, std::uint32_t rate)
{
    const char* key = baudKey(kind);
    if (!key || rate == 0)
        return;
    host_.userSettings().setValue(korr::String(key), korr::Variant(std::int64_t(rate)));
    host_.saveUserSettings();
}

void EcuMediator::onIdentified(const EcuIdentity& identity, PortKind portKind,
                               std::uint32_t baudRate)
{
    korr::logging::logInfo("EcuMediator::onEcuIdentified");
    if (portKind != PortKind::None)
        storeBaudRate(portKind, baudRate);
    host_.refreshCommands();
    Ecu* target = ecu();
    const bool mismatch = target && target->calibration() && target->vdf() &&
                          !target->vdf()->identity().matches(identity);
    if (mismatch && !identity.has("IsXcpIdentityNotSupported")) {
        try {
            if (!closeCalibration()) {
                abortActiveTransactions();
                closeConnection();
                return;
            }
            setVdf(identity.empty() ? nullptr : findDefinition(EcuIdentityList{identity}));
            host_.refreshFrame();
        } catch (const korr::Exception& e) {
            dialogs_.showError(e.message());
        }
    }
    host_.refreshCommands();
}

void EcuMediator::onReadSerialNumber()
{
    korr::logging::logInfo("EcuMediator::onReadSerialNumber");
    if (Ecu* target = ecu())
        serialNumber_ = txcore::serialNumberText(target->serialNumber());
    serialNumberUnread_ = false;
    host_.refreshTitle();
    if (Ecu* target = ecu())
        target->ecuChanged();
}

void EcuMediator::changeBaudRate(std::uint32_t rate)
{
    korr::logging::logInfo("EcuMediator::changeBaudRate: ", rate);
    if (auto* control = capability<CommsBaudControl>())
        control->changeBaudRate(rate);
    if (Ecu* target = ecu(); target && target->portFactory())
        storeBaudRate(target->portKind(), rate);
}

std::uint32_t EcuMediator::currentBaudRate()
{
    Ecu* target = ecu();
    return target ? target->commsApi().currentBaudRate() : 0;
}

void EcuMediator::detectBaudRate()
{
    korr::logging::logInfo("EcuMediator::detectBaudRate");
    if (auto* control = capability<CommsBaudControl>())
        control->setBaudSearch(true);
}

void EcuMediator::resetCommsThrottle()
{
    korr::logging::logInfo("EcuMediator::resetCommsThrottle");
    if (auto* tuning = capability<CommsLinkTuning>())
        tuning->resetThrottle();
}

int EcuMediator::commsState() const
{
    return ecu_ ? int(ecu_->commsApi().state()) : 0;
}

bool EcuMediator::hasChecksumError() const
{
    return ecu_ && ecu_->calibration() && checksumErrorState_ == 1;
}

void EcuMediator::onCommsStatusFlags(std::uint32_t status)
{
    if (Ecu* target = ecu())
        target->commsStatusChanged.emit(status);
    if ((status & (kConnected | kOffline)) != (kConnected | kOffline) && notOnlineNotification_)
        notOnlineNotification_->requestClose();
    if (!(status & kConnected)) {
        serialNumber_ = korr::String();
        epkStayConnected_ = epkFailureSeen_ = false;
        serialNumberUnread_ = true;
        if (securedNotification_)
            securedNotification_->requestClose();
        securedState_ = -1;
        connectionLost.emit();
    }
    const std::uint32_t previous = commsStatus_;
    if ((status & kConnected) && !(previous & kOffline) && (status & kOffline))
        showWentOffline();
    commsStatus_ = status;
    host_.refreshTitle();
    // Connecting or losing the connection changes what is known of the ECU.
    if ((status ^ previous) & kConnected)
        if (Ecu* target = ecu())
            target->ecuChanged();
}

void EcuMediator::showWentOffline()
{
    IFirmwareWindow* firmware = dialogs_.firmwareWindow();
    if (!ecu() || !(commsStatus_ & kSynchronised) || (firmware && firmware->onProgrammingPage()) ||
        offlinePromptSuppressed_ || wentOfflineDialog_)
        return;
    if (firmware && firmware->onLastPage())
        firmware->requestClose();
    korr::GuardedPtr<EcuMediator> self(this);
    wentOfflineDialog_ =
        dialogs_.showWentOffline(host_.applicationName(), [self](int button, bool ticked) {
            if (!self)
                return;
            if (ticked)
                self->offlinePromptSuppressed_ = true;
            switch (button) {
            case kReconnect:
                self->doConnect();
                break;
            case kVerify:
                self->verifyCalibration();
                break;
            case kDisconnect:
                self->closeConnection();
                break;
            default:
                break;
            }
        });
}

void EcuMediator::showEpkFailure()
{
    epkFailureSeen_ = true;
    if (epkStayConnected_ || epkFailureDialog_)
        return;
    korr::GuardedPtr<EcuMediator> self(this);
    epkFailureDialog_ = dialogs_.showEpkFailure([self](int button) {
        if (!self)
            return;
        if (button == kStayConnected)
            self->epkStayConnected_ = true;
        else if (button == kEpkDisconnect)
            self->closeConnection();
    });
}

void EcuMediator::onCommsStatus(RequestId, EcuError word)
{
    if (word != 0) {
        if ((word & ecuerror::kAborted) && (word & 0x15))
            for (const auto& dialog : progressDialogs_)
                if (dialog)
                    dialog->clearStayOpen();
        if (word == ecuerror::kDisconnected) {
            disconnecting_ = false;
            for (const auto& dialog :
                 std::vector<korr::GuardedPtr<IEcuProgressView>>(progressDialogs_))
                if (dialog && !dialog->stayOpen())
                    dialog->requestClose();
            std::erase_if(progressDialogs_, [](const auto& dialog) { return !dialog; });
            if (reconnectPending_) {
                reconnectPending_ = false;
                startConnect();
            }
        } else if ((word & 0xFF) == 51) {
            showEpkFailure();
        }
    }
    host_.setStatusProgress(-1.0);
}

void EcuMediator::onStatusMessage(RequestId, const korr::String& text, CommsMsgLevel level)
{
    if (level == CommsMsgDetail)
        return;
    korr::logging::logInfo("ECU: ", text);
    statusMessages_->add(text, level);
}

void EcuMediator::countCommsFailure(RequestId, EcuError word)
{
    const std::int64_t now = nowMs();
    if (failureCount_ == 4) {
        failureCount_ = 5;
        failureLast_ = now;
        return;
    }
    if (failureCount_ >= 5) {
        if (now - failureLast_ > 1000)
            failureCount_ = 0;
        return;
    }
    if (failureCount_ == 0) {
        failureLast_ = now;
        failureCount_ = 1;
    } else {
        failureCount_ = now - failureLast_ < 250 ? failureCount_ + 1 : 0;
        failureLast_ = now;
    }
    korr::logging::logError("ECU Error: ", ecuErrorText(word));
    statusMessages_->reportStatus(word);
    if ((word & 0x10000) && !noReplyHintShown_) {
        noReplyHintShown_ = true;
        if (Ecu* target = ecu(); target && target->portKind() == PortKind::Ethernet)
            host_.showNoEthernetRepliesHint();
    }
    if ((word & 0xFF) == 51)
        showEpkFailure();
}

void EcuMediator::onCommsEvent(RequestId id, const Operation& request)
{
    countCommsFailure(id, request.error);
    const EcuError code = request.error & 0xFF;
    Ecu* target = ecu();
    const vellora::Vdf* definition = target ? target->vdf() : nullptr;
    if (code == ecuerror::kWriteFailed) {
        dialogs_.addCommsFailure(request, definition);
        if (target && target->commsApi().protocol() && request.command.address != 0xFFFFFFFFu) {
            CommsCommand read = request.command;
            read.code = commscode::kRead;
            read.data = {};
            target->commsApi().memoryRequest(read);
        }
    } else if (code == ecuerror::kReadFailed) {
        dialogs_.addCommsFailure(request, definition);
    }
}

// ---- The ECU's definition and its watches ----

void EcuMediator::onEcuVdfBeforeReset()
{
    korr::logging::logInfo("EcuMediator::onEcuVdfBeforeReset");
    host_.definitionAboutToReset();
    host_.clearUndoHistory();
    // The watched objects belong to the definition that goes.
    securityWatch_.unbind();
    checksumWatch_.unbind();
    autoStoreLookedUp_ = false;
}

void EcuMediator::onEcuVdfReset()
{
    korr::logging::logInfo("EcuMediator::onEcuVdfReset");
    clearIssued_ = false;
    autoStoreLookedUp_ = false;
    Ecu* target = ecu();
    if (Vdf* vdf = target ? target->vdf() : nullptr) {
        vdfIdentityText_ = vdf->identity().toJson();
        // Names compare without regard to case, with the fallback search.
        auto find = [vdf](const char* name) {
            return vdf->findParameter(korr::String(name), false, true);
        };
        securityWatch_.bind(&target->commsApi(), find("secstat"), [this](double value) {
            const std::optional<std::int64_t> reading = wholeReading(value);
            onSecurityStatus(reading ? &*reading : nullptr);
        });
        securedState_ = -1;
        EcuObject* checksum = find("error ee checksum");
        if (!checksum)
            checksum = find("error checksum");
        checksumWatch_.bind(&target->commsApi(), checksum, [this](double value) {
            // Only zero or not counts (a reading that is no number is not zero).
            const std::int64_t reading = value != 0.0 ? 1 : 0;
            onChecksumStatus(&reading);
        });
        checksumErrorState_ = -1;
    } else {
        vdfIdentityText_.clear();
        securityWatch_.unbind();
        checksumWatch_.unbind();
    }
    serialNumber_ = korr::String();
    serialNumberUnread_ = true;
    host_.definitionAndCalibrationChanged();
    if (target)
        target->ecuChanged();
}

void EcuMediator::onEcuCalReset()
{
    korr::logging::logInfo("EcuMediator::onEcuCalReset");
    clearIssued_ = false;
    autoStoreLookedUp_ = false;
    autoStoreObject_ = nullptr;
    watchCalibration();
    host_.calibrationReset();
}

void EcuMediator::onSecurityStatus(const std::int64_t* value)
{
    if (!value) {
        securedState_ = -1;
        return;
    }
    const int secured = (*value & 0x80) ? 1 : 0;
    const int previous = securedState_;
    securedState_ = secured;
    if (previous != -1 && previous != secured)
        setSecured(secured != 0);
}

void EcuMediator::setSecured(bool secured)
{
    securedChanged.emit(secured);
    if (!secured) {
        if (securedNotification_)
            securedNotification_->requestClose();
        return;
    }
    if (securedNotification_)
        return;
    korr::GuardedPtr<EcuMediator> self(this);
    securedNotification_ = dialogs_.postSecuredNotification([self] {
        if (self)
            self->reconnect();
    });
}

void EcuMediator::onChecksumStatus(const std::int64_t* value)
{
    if (!value) {
        checksumErrorState_ = -1;
        return;
    }
    const int error = *value != 0 ? 1 : 0;
    if (error == checksumErrorState_)
        return;
    checksumErrorState_ = error;
    checksumErrorChanged.emit(error != 0);
}
