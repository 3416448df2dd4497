#include "app/mediator/EcuMediator.h"

#include "app/installation/EcuInfoPage.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuErrorText.h"
#include "ecu/transactions/EcuStoreTransactions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

using namespace vellora;

namespace {

const korr::String kRateKey("port/fastest_measurement_rate");
constexpr double kDefaultRate = 10.0;

// The clock with the real time and sleep where the caller gave none.
EcuMediator::Clock completed(EcuMediator::Clock clock)
{
    if (!clock.nowMs) {
        auto watch = std::make_shared<korr::StopWatch>();
        clock.nowMs = [watch] { return std::int64_t(watch->elapsedMs()); };
    }
    if (!clock.sleepMs)
        clock.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return clock;
}

} // namespace

// The parts' Hosts. The interface operations go through the mediator's
// virtual ones, so a mediator that overrides one is heard by its parts too.
class EcuMediator::PartHost final : public EcuConnection::Host,
                                    public CalibrationFiles::Host,
                                    public CalibrationTransfers::Host
{
public:
    explicit PartHost(EcuMediator& mediator) : mediator_(mediator) {}

    // ---- The mediator ----
    Ecu* ecu() override { return mediator_.ecu(); }
    bool runWithProgress(EcuTransaction* transaction, const korr::String& message) override
    {
        return mediator_.runWithProgress(transaction, message);
    }
    bool runWithProgress(EcuTransaction* transaction, const korr::String& message,
                         std::function<void(EcuError, EcuTransaction*)> onDone) override
    {
        return mediator_.runWithProgress(transaction, message, std::move(onDone));
    }
    void abortActiveTransactions() override { mediator_.abortActiveTransactions(); }
    void onEcuVdfBeforeReset() override { mediator_.onEcuVdfBeforeReset(); }
    void onEcuVdfReset() override { mediator_.onEcuVdfReset(); }
    void closeConnection() override { mediator_.closeConnection(); }
    bool closeCalibration() override { return mediator_.closeCalibration(); }
    void setVdf(const std::shared_ptr<Vdf>& definition) override { mediator_.setVdf(definition); }
    std::shared_ptr<Vdf> findDefinition(const EcuIdentityList& identities) override
    {
        return mediator_.findDefinition(identities);
    }
    void countCommsFailure(RequestId id, EcuError word) override
    {
        mediator_.countCommsFailure(id, word);
    }

    // ---- The connection ----
    void doConnect() override { mediator_.connection_.doConnect(); }

    // ---- The current calibration and its file ----
    Calibration* currentCalibration() const override
    {
        return mediator_.files_.currentCalibration();
    }
    bool checkAndPromptSave() override { return mediator_.files_.checkAndPromptSave(); }
    bool isModified() const override { return mediator_.files_.isModified(); }
    void setModified(bool on) override { mediator_.files_.setModified(on); }
    void setFileName(const korr::String& path) override { mediator_.files_.setFileName(path); }
    void showLoadProblems(const std::vector<korr::String>& problems) override
    {
        mediator_.files_.showLoadProblems(problems);
    }
    bool openMatchingCal(int mode) override { return mediator_.files_.openMatchingCal(mode); }

    // ---- The transfers ----
    void verifyCalibration() override { mediator_.transfers_.verifyCalibration(); }
    void closeAutoStoreQuestion() override { mediator_.transfers_.closeAutoStoreQuestion(); }
    void closeNotOnlineNotification() override
    {
        mediator_.transfers_.closeNotOnlineNotification();
    }
    void watchCalibration() override { mediator_.transfers_.watchCalibration(); }
    void rememberCalibrationData() override { mediator_.transfers_.rememberCalibrationData(); }
    void noteAutoStoreState() override { mediator_.transfers_.noteAutoStoreState(); }

private:
    EcuMediator& mediator_;
};

EcuMediator::EcuMediator(AppServices services, IMediatorFrameHost& frame,
                         ICalibrationFilePolicy& filePolicy, IMediatorDialogs& dialogs, Clock clock)
    : services_(std::move(services)), frame_(frame), dialogs_(dialogs),
      clock_(completed(std::move(clock))), partHost_(std::make_unique<PartHost>(*this)),
      connection_({services_, frame_, dialogs_, state_, *partHost_, clock_.nowMs, securedChanged,
                   checksumErrorChanged, connectionLost}),
      files_({services_, frame_, filePolicy, dialogs_, state_, *partHost_}),
      transfers_({services_, frame_, filePolicy, dialogs_, state_, *partHost_,
                  extendedLimitsChanged, processFlags()})
{
    korr::logging::logInfo("EcuMediator::EcuMediator");
    fastestMeasurementRate_ = readMeasurementRate();

    ecuObject_ = std::make_unique<Ecu>(services_.ecuServices);
    ecu_ = ecuObject_.get();
    ecuObject_->setMediatorPresent(true);
    ecuObject_->setCommandHistory(services_.commandHistory);
    ecuObject_->calibrationReset.connect(this, &EcuMediator::onEcuCalReset);
    // A log map's cells are saved with the calibration.
    ecuObject_->logMapChanged.connect(this, [this](LogMap*, int, int) { setModified(true); });
    ecuObject_->commsApi().setMeasurementRate(fastestMeasurementRate_);
    ecuObject_->serialNumberChanged.connect(this, &EcuMediator::onReadSerialNumber);
    transfers_.installValueLimits();

    StatusMessageModelImpl::Outputs outputs;
    outputs.setClipboardText = [this](const korr::String& text) {
        return dialogs_.setClipboardText(text);
    };
    outputs.showError = [this](const korr::String& text) { dialogs_.showError(text); };
    state_.statusMessages = std::make_unique<StatusMessageModelImpl>(std::move(outputs));
    if (EcuInstallHandler* installs = services_.installHandler)
        installs->message.connect(this, [this](const korr::String& text, int level) {
            state_.statusMessages->add(text, CommsMsgLevel(stateCodeLevel(level)));
        });
    if (EcuInstallHandler* installs = services_.installHandler)
        installs->changed.connect(this, [this](EcuInstallHandler*) { onInstallationsChanged(); });
}

EcuMediator::~EcuMediator()
{
    korr::logging::logInfo("EcuMediator::~EcuMediator");
    if (EcuInstallHandler* installs = services_.installHandler)
        installs->message.disconnect(this);
    if (EcuInstallHandler* installs = services_.installHandler)
        installs->changed.disconnect(this);
    destroyEcu();
}

void EcuMediator::destroyEcu()
{
    if (!ecuObject_)
        return;
    connection_.unbindWatches();
    transfers_.stopWatching();
    ecuObject_->commsApi().clearDataListeners();
    ecuObject_->serialNumberChanged.disconnect(this);
    ecuObject_->calibrationReset.disconnect(this);
    ecuObject_->logMapChanged.disconnect(this);
    ecuObject_->setCommandHistory(nullptr);
    ecuObject_->setDefinition(nullptr);
    ecuObject_.reset();
    state_.definition.reset();
}

double EcuMediator::readMeasurementRate() const
{
    // A setting that is negative or no number (an edited file) gives the
    // default.
    bool ok = false;
    const double rate =
        services_.appSettings.value(kRateKey, korr::Variant(kDefaultRate)).toDouble(&ok);
    // 0 stands for no limit and is handed on as it is.
    return ok && std::isfinite(rate) && rate >= 0.0 ? rate : kDefaultRate;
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
    frame_.lockRedraw();
    onEcuVdfBeforeReset();
    state_.definition = definition;
    target->setDefinition(definition.get());
    target->commsApi().onDefinitionLoaded(definition.get());
    onEcuVdfReset();
    frame_.unlockRedraw();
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
    transfers_.watchCalibration();
    if (disconnect)
        connection_.closeConnection();
    frame_.refreshCommands();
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
    frame_.closeStartPage();
    for (const auto& dialog :
         std::vector<korr::GuardedPtr<IEcuProgressView>>(state_.progressDialogs))
        if (dialog && dialog->isDone())
            dialog->requestClose();
    if (IFirmwareWindow* wizard = dialogs_.firmwareWindow(); wizard && wizard->onLastPage())
        wizard->requestClose();
    std::erase_if(state_.progressDialogs, [](const auto& dialog) { return !dialog; });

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
        state_.progressDialogs.push_back(dialog);
    return started;
}

bool EcuMediator::runWithProgress(EcuTransaction* transaction, const korr::String& message,
                                  std::function<void(EcuError, EcuTransaction*)> onDone)
{
    transaction->completedSignal.connect(this, std::move(onDone));
    return runWithProgress(transaction, message);
}

vellora::EcuTransactionPtr EcuMediator::writeStressTest(std::uint32_t iterations)
{
    korr::logging::logInfo("EcuMediator::writeStressTest");
    vellora::EcuTransactionPtr transaction(new vellora::EcuWriteStressTest(iterations));
    runWithProgress(transaction.get(), korr::String("Write Stress Test"));
    return transaction;
}

bool EcuMediator::runWithProgressModal(EcuTransaction* transaction, const korr::String& message)
{
    EcuTransactionPtr keep(transaction);
    TransactionSignals signals;
    IEcuProgressView* dialog = dialogs_.createProgressDialog(message, transaction, signals);
    const bool started = runImmediately(transaction, signals);
    bool ended = false;
    if (dialog) {
        ended = dialog->showModal() == korr::DialogAnswer::Ok;
        dialogs_.destroyProgressDialog(dialog);
    }
    return ended && started;
}

void EcuMediator::abortActiveTransactions()
{
    korr::logging::logInfo("EcuMediator::abortActiveTransactions");
    for (const EcuTransactionPtr& entry : std::vector<EcuTransactionPtr>(activeTransactions_))
        if (entry)
            entry->abort();
    pause(100);
    korr::logging::logInfo("EcuMediator::abortActiveTransactions: dialogs");
    for (const auto& dialog :
         std::vector<korr::GuardedPtr<IEcuProgressView>>(state_.progressDialogs))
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

// ---- The comms engine's client ----

std::shared_ptr<korr::CaptureSink> EcuMediator::commsMonitor()
{
    return services_.commsCapture;
}

void EcuMediator::requestProgress(RequestId, double fraction)
{
    frame_.setStatusProgress(fraction);
}

RequestId EcuMediator::nextTransactionId()
{
    return ++transactionCounter_;
}

korr::String EcuMediator::errorText(EcuError code)
{
    return ecuErrorText(code);
}

// ---- The Ecu's resets ----

void EcuMediator::onEcuVdfBeforeReset()
{
    korr::logging::logInfo("EcuMediator::onEcuVdfBeforeReset");
    frame_.definitionAboutToReset();
    if (services_.commandHistory)
        services_.commandHistory->clear();
    connection_.definitionAboutToReset();
    transfers_.lookUpAutoStoreAgain();
}

void EcuMediator::onEcuVdfReset()
{
    korr::logging::logInfo("EcuMediator::onEcuVdfReset");
    clearIssued_ = false;
    connection_.definitionReset();
    transfers_.lookUpAutoStoreAgain();
    files_.definitionReset();
    frame_.definitionAndCalibrationChanged();
    if (Ecu* target = ecu())
        target->ecuChanged();
}

void EcuMediator::onEcuCalReset()
{
    korr::logging::logInfo("EcuMediator::onEcuCalReset");
    clearIssued_ = false;
    connection_.calibrationReset();
    transfers_.calibrationReset();
    frame_.calibrationReset();
}

// ---- Process-wide flags, firmware ----

EcuMediator::ProcessFlags& EcuMediator::processFlags()
{
    static ProcessFlags flags;
    return flags;
}

void EcuMediator::autoFirmwareUpgrade()
{
    korr::logging::logInfo("EcuMediator::autoFirmwareUpgrade");
    frame_.autoFirmwareUpgrade();
}
