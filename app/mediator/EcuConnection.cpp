/*
 * Manages the connection to the ECU from the user's request to the loss of the link: it starts and
 * closes connections, reacts to the comms engine's reports and watches the ECU's security and
 * checksum state. A close takes time, so a connect asked for meanwhile is parked in
 * reconnectPending_ and started by onCommsStatus() once the disconnect is reported. commsStatus_
 * keeps the last flag word, against which onCommsStatusFlags() detects changes. In the secured and
 * checksum states, -1 means that no reading is known yet. Dialog answers arrive later through
 * callbacks.
 */
#include "app/mediator/EcuConnection.h"

#include "app/installation/EcuInfoPage.h"
#include "app/mediator/AppServices.h"
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/mediator/MediatorState.h"
#include "app/ports/CommsFactories.h"
#include "app/ports/PortSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuErrorText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace vellora;
using korr::DialogAnswer;

namespace {

// Bits of the flag word that onCommsStatusFlags() receives. They can be set together: 0x11 is
// connected but offline.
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
    // The limit lies just below 2^63, about 9.22e18. Converting a larger value or a NaN to a
    // 64-bit integer is undefined in C++. Accepted readings lose their fraction, so 128.9 becomes
    // 128.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return std::int64_t(value);
}

} // namespace

EcuConnection::EcuConnection(Context context)
    : services_(context.services), frame_(context.frame), dialogs_(context.dialogs),
      state_(context.state), host_(context.host), nowMs_(std::move(context.nowMs)),
      securedChanged_(context.securedChanged), checksumErrorChanged_(context.checksumErrorChanged),
      connectionLost_(context.connectionLost)
{}

EcuConnection::~EcuConnection() = default;

Ecu* EcuConnection::ecu() const
{
    // Asked from the host on each call rather than kept here. The result can be null, and callers
    // test for that.
    return host_.ecu();
}

// ---- Connecting and disconnecting ----

std::shared_ptr<CommsFactory> EcuConnection::commsFactory()
{
    txcore::PortSettings settings(services_.appSettings);
    // The port dialog is handed over as a callback, so it opens only if connectFactoryOrSelect()
    // calls it.
    return txcore::connectFactoryOrSelect(settings, [this] { return dialogs_.selectPortModal(); });
}

bool EcuConnection::doConnect()
{
    korr::logging::logInfo("EcuMediator::doConnect");
    // A refusal here leaves the present connection untouched.
    if (!host_.checkAndPromptSave())
        return false;
    host_.closeConnection();
    // The old connection is still closing. Returning true means that the request was accepted,
    // although the connect itself starts later from onCommsStatus().
    if (disconnecting_) {
        reconnectPending_ = true;
        return true;
    }
    return startConnect();
}

bool EcuConnection::startConnect()
{
    if (services_.clearCommsCapture)
        services_.clearCommsCapture();
    // This run fulfils a parked request. Left set, the flag would start another connect at the
    // next disconnect.
    reconnectPending_ = false;
    host_.closeAutoStoreQuestion();
    EcuTransactionPtr connect(new EcuConnect(0));
    EcuTransactionPtr synchronise(new EcuSynchronizeCal(0));
    // Chained to the connect, so one run covers both connecting and synchronising the calibration.
    connect->setFollowUp(korr::GuardedPtr<EcuTransaction>(synchronise.get()));
    // Only a dialog made for this run is hooked: when none was made, the
    // newest of the list belongs to an earlier run and has its hook already.
    const auto& dialogs = state_.progressDialogs;
    // A copy, because dialogs refers to the live list, which may grow during the run. Comparing
    // with the copy shows whether the newest dialog is new.
    const std::vector<korr::GuardedPtr<IEcuProgressView>> earlier = dialogs;
    const bool started = host_.runWithProgress(connect.get(), korr::String("Connecting to ECU"));
    // Calling back() on an empty list is undefined, hence the test.
    IEcuProgressView* made = dialogs.empty() ? nullptr : dialogs.back().get();
    for (const auto& dialog : earlier)
        if (dialog.get() == made)
            made = nullptr;
    if (made)
        if (korr::Signal<>* clicked = made->changeConnectionClicked())
            clicked->connect(this, &EcuConnection::onChangeConnection);
    return started;
}

// Lighter than doConnect(): it asks nothing about unsaved changes, does not close the present
// connection first and chains no synchronise. The secured notification uses it.
void EcuConnection::reconnect()
{
    korr::logging::logInfo("EcuMediator::reconnect");
    EcuTransactionPtr connect(new EcuConnect(0));
    host_.runWithProgress(connect.get(), korr::String("Reconnect"));
}

void EcuConnection::onChangeConnection()
{
    // One port dialog at a time; a second request brings the open one to the front.
    if (portSelectionDialog_) {
        portSelectionDialog_->raise();
        return;
    }
    portSelectionDialog_ = dialogs_.openPortSelection([this] { doConnect(); });
}

// Begins the close and returns. disconnecting_ stays set until onCommsStatus() receives
// kDisconnected.
void EcuConnection::closeConnection()
{
    korr::logging::logInfo("EcuMediator::closeConnection_i");
    Ecu* target = ecu();
    if (!target || !target->commsApi().isOpen())
        return;
    host_.abortActiveTransactions();
    // Set before the call, so that a disconnect reported while it runs finds the flag set and can
    // clear it.
    disconnecting_ = true;
    target->commsApi().disconnect();
}

// The blocking counterpart of closeConnection(), which asks the protocol to stop and wait instead
// of just requesting the disconnect.
void EcuConnection::closeConnectionAndWait()
{
    korr::logging::logInfo("EcuMediator::closeConnectionAndWait");
    Ecu* target = ecu();
    if (!target || !target->commsApi().isOpen())
        return;
    // The comms thread may be asking this thread for something (the
    // simulator's port is made here) while this thread aborts its requests
    // and waits for it to end: such requests fail at once instead of holding
    // the close for their whole timeout.
    const korr::MessageDelegateServer::SendsRefused refused;
    host_.abortActiveTransactions();
    disconnecting_ = true;
    if (Comms* protocol = target->commsApi().protocol())
        protocol->disconnect(DisconnectMode::StopAndWait);
}

bool EcuConnection::prepareForConnecting()
{
    // Asked first, so a refusal leaves the messages and views of the previous session as they are.
    if (!dialogs_.confirmSafetyWarning())
        return false;
    state_.statusMessages->clear();
    frame_.resetConnectionViews();
    frame_.handSessionToCommsMonitor();
    frame_.resetStatusBar();
    clearIssued_ = false;
    return true;
}

void EcuConnection::onConnected(EcuError error)
{
    korr::logging::logInfo("EcuMediator::onConnected: ", error);
    Ecu* target = ecu();
    // The connect's synchronise may have brought a new image: the change
    // handler follows it, and taking it in is no edit of the user's.
    if (target && target->calibration()) {
        // rememberCalibrationData() and watchCalibration() may touch the modified state, so it is
        // saved before and put back after them. This happens even when the connect reports an
        // error.
        const bool wasModified = host_.isModified();
        host_.watchCalibration();
        host_.rememberCalibrationData();
        host_.setModified(wasModified);
    }
    host_.noteAutoStoreState();
    // A failed connect stops here: the calibration is not marked as loaded and no matching one is
    // looked for.
    if (error != 0 || !target)
        return;
    // Marked before ecuChanged(), so that whatever reacts to the change already sees the
    // calibration as loaded.
    target->setCalibrationLoaded(true);
    target->ecuChanged();
    if (services_.appSettings
            .value(korr::String("port/find_matching_cal_on_connect2"), korr::Variant(true))
            .toBool())
        host_.openMatchingCal(1);
}

void EcuConnection::storeBaudRate(PortKind kind, std::uint32_t rate)
{
    const char* key = baudKey(kind);
    // Port kinds without a settings key and a rate of 0 are skipped, which keeps a stored rate
    // from being replaced by an unknown one.
    if (!key || rate == 0)
        return;
    services_.userSettings.setValue(korr::String(key), korr::Variant(std::int64_t(rate)));
    if (services_.saveUserSettings)
        services_.saveUserSettings();
}

void EcuConnection::onIdentified(const EcuIdentity& identity, PortKind portKind,
                                 std::uint32_t baudRate)
{
    korr::logging::logInfo("EcuMediator::onEcuIdentified");
    if (portKind != PortKind::None)
        storeBaudRate(portKind, baudRate);
    frame_.refreshCommands();
    Ecu* target = ecu();
    // Without both a calibration and a definition there is nothing to compare, and that counts as
    // no mismatch.
    const bool mismatch = target && target->calibration() && target->vdf() &&
                          !target->vdf()->identity().matches(identity);
    if (mismatch && !identity.has("IsXcpIdentityNotSupported")) {
        try {
            // If the calibration stays open, it does not fit the connected ECU, so the connection
            // is given up instead. The return also skips the definition change.
            if (!host_.closeCalibration()) {
                host_.abortActiveTransactions();
                host_.closeConnection();
                return;
            }
            // An empty identity clears the definition, since there is nothing to search for.
            host_.setVdf(identity.empty() ? nullptr
                                          : host_.findDefinition(EcuIdentityList{identity}));
            frame_.refreshFrame();
        } catch (const korr::Exception& e) {
            dialogs_.showError(e.message());
        }
    }
    // Refreshed a second time because the calibration and definition may have changed since the
    // first.
    frame_.refreshCommands();
}

void EcuConnection::onReadSerialNumber()
{
    korr::logging::logInfo("EcuMediator::onReadSerialNumber");
    if (Ecu* target = ecu())
        serialNumber_ = txcore::serialNumberText(target->serialNumber());
    // Updated together with the number before the title is refreshed, so the title does not see a
    // stale state.
    serialNumberUnread_ = false;
    frame_.refreshTitle();
    if (Ecu* target = ecu())
        target->ecuChanged();
}

// ---- The port's speed and pacing ----

void EcuConnection::changeBaudRate(std::uint32_t rate)
{
    korr::logging::logInfo("EcuMediator::changeBaudRate: ", rate);
    // The capability can be missing. The rate is stored below even then, provided that a port
    // factory is set.
    if (auto* control = capability<CommsBaudControl>())
        control->changeBaudRate(rate);
    if (Ecu* target = ecu(); target && target->portFactory())
        storeBaudRate(target->portKind(), rate);
}

std::uint32_t EcuConnection::currentBaudRate()
{
    Ecu* target = ecu();
    return target ? target->commsApi().currentBaudRate() : 0;
}

void EcuConnection::detectBaudRate()
{
    korr::logging::logInfo("EcuMediator::detectBaudRate");
    // Just switches the search on; the function does not wait for a rate to be found.
    if (auto* control = capability<CommsBaudControl>())
        control->setBaudSearch(true);
}

void EcuConnection::resetCommsThrottle()
{
    korr::logging::logInfo("EcuMediator::resetCommsThrottle");
    if (auto* tuning = capability<CommsLinkTuning>())
        tuning->resetThrottle();
}

int EcuConnection::commsState() const
{
    Ecu* target = ecu();
    return target ? int(target->commsApi().state()) : 0;
}

// ---- The comms engine's reports ----

void EcuConnection::onCommsStatusFlags(std::uint32_t status)
{
    if (Ecu* target = ecu())
        target->commsStatusChanged.emit(status);
    // The notification stays open only while both bits are set: 0x13 keeps it, 0x03 and 0x10 close
    // it.
    if ((status & (kConnected | kOffline)) != (kConnected | kOffline))
        host_.closeNotOnlineNotification();
    // What belongs to one connection is dropped here. Clearing the EPK answer lets the question
    // appear again on the next connection, and -1 keeps the next security reading from being taken
    // for a change. This runs for each report without the connected bit, not just for the first.
    if (!(status & kConnected)) {
        serialNumber_ = korr::String();
        epkStayConnected_ = epkFailureSeen_ = false;
        serialNumberUnread_ = true;
        if (securedNotification_)
            securedNotification_->requestClose();
        securedState_ = -1;
        connectionLost_.emit();
    }
    const std::uint32_t previous = commsStatus_;
    // Going offline counts only when the offline bit is new and the ECU is still connected.
    // showWentOffline() reads commsStatus_, so the new word must be stored after it. Going from
    // 0x03 to 0x11, it has to see the synchronised bit of 0x03, which 0x11 no longer has.
    if ((status & kConnected) && !(previous & kOffline) && (status & kOffline))
        showWentOffline();
    commsStatus_ = status;
    frame_.refreshTitle();
    // Connecting or losing the connection changes what is known of the ECU.
    if ((status ^ previous) & kConnected)
        if (Ecu* target = ecu())
            target->ecuChanged();
}

void EcuConnection::showWentOffline()
{
    IFirmwareWindow* firmware = dialogs_.firmwareWindow();
    // No prompt for an ECU that was not synchronised, during programming, after the user ticked
    // the box, or while the dialog is already open.
    if (!ecu() || !(commsStatus_ & kSynchronised) || (firmware && firmware->onProgrammingPage()) ||
        offlinePromptSuppressed_ || wentOfflineDialog_)
        return;
    if (firmware && firmware->onLastPage())
        firmware->requestClose();
    // The answer may come after this object is gone; the guarded pointer then tests as null and
    // the answer is dropped.
    korr::GuardedPtr<EcuConnection> self(this);
    wentOfflineDialog_ = dialogs_.showWentOffline(services_.applicationName,
                                                  [self](DialogAnswer button, bool ticked) {
                                                      if (!self)
                                                          return;
                                                      // The tick counts with whichever button closed the
                                                      // dialog.
                                                      if (ticked)
                                                          self->offlinePromptSuppressed_ = true;
                                                      switch (button) {
                                                      case DialogAnswer::Yes: // "Reconnect"
                                                          self->doConnect();
                                                          break;
                                                      case DialogAnswer::Refresh: // "Verify"
                                                          self->host_.verifyCalibration();
                                                          break;
                                                      case DialogAnswer::Close: // "Disconnect"
                                                          self->host_.closeConnection();
                                                          break;
                                                      default: // "Ignore", or closed
                                                          break;
                                                      }
                                                  });
}

void EcuConnection::showEpkFailure()
{
    // Noted even when no dialog is shown.
    epkFailureSeen_ = true;
    if (epkStayConnected_ || epkFailureDialog_)
        return;
    korr::GuardedPtr<EcuConnection> self(this);
    epkFailureDialog_ = dialogs_.showEpkFailure([self](DialogAnswer button) {
        if (!self)
            return;
        if (button == DialogAnswer::Ok) // "Stay Connected"
            self->epkStayConnected_ = true;
        else if (button == DialogAnswer::Cancel) // "Disconnect"
            self->host_.closeConnection();
    });
}

void EcuConnection::onCommsStatus(EcuError word)
{
    std::vector<korr::GuardedPtr<IEcuProgressView>>& dialogs = state_.progressDialogs;
    if (word != 0) {
        // Dialogs held open lose that hold here, so the kDisconnected branch can close them.
        if ((word & ecuerror::kAborted) && (word & 0x15))
            for (const auto& dialog : dialogs)
                if (dialog)
                    dialog->clearStayOpen();
        if (word == ecuerror::kDisconnected) {
            // Cleared before the parked connect starts below.
            disconnecting_ = false;
            // Walks a copy, because closing a dialog may change the list itself. Entries whose
            // dialog is gone are removed afterwards.
            for (const auto& dialog : std::vector<korr::GuardedPtr<IEcuProgressView>>(dialogs))
                if (dialog && !dialog->stayOpen())
                    dialog->requestClose();
            std::erase_if(dialogs, [](const auto& dialog) { return !dialog; });
            // The connect that doConnect() put off runs now that the old connection is closed. The
            // flag is cleared first so that it runs once.
            if (reconnectPending_) {
                reconnectPending_ = false;
                startConnect();
            }
        } else if ((word & 0xFF) == 51) {
            showEpkFailure();
        }
    }
    // Reached for each word, including 0.
    frame_.setStatusProgress(-1.0);
}

void EcuConnection::onStatusMessage(const korr::String& text, CommsMsgLevel level)
{
    if (level == CommsMsgDetail)
        return;
    korr::logging::logInfo("ECU: ", text);
    state_.statusMessages->add(text, level);
}

// Limits how often failures are reported. Four failures less than 250 ms apart take the count from
// 0 to 4 and are all reported; the fifth sets it to 5 and is dropped. Further ones are dropped
// too, until one comes more than 1000 ms after the fifth. That one resets the count but is itself
// not reported; the next is.
void EcuConnection::countCommsFailure(EcuError word)
{
    const std::int64_t now = nowMs_();
    if (failureCount_ == 4) {
        failureCount_ = 5;
        failureLast_ = now;
        return;
    }
    if (failureCount_ >= 5) {
        // failureLast_ is not renewed while failures are dropped, so a steady stream cannot extend
        // the pause.
        if (now - failureLast_ > 1000)
            failureCount_ = 0;
        return;
    }
    if (failureCount_ == 0) {
        failureLast_ = now;
        failureCount_ = 1;
    } else {
        // A gap of 250 ms or more breaks the series, but the failure is still reported.
        failureCount_ = now - failureLast_ < 250 ? failureCount_ + 1 : 0;
        failureLast_ = now;
    }
    korr::logging::logError("ECU Error: ", ecuErrorText(word));
    state_.statusMessages->reportStatus(word);
    if ((word & 0x10000) && !noReplyHintShown_) {
        noReplyHintShown_ = true;
        if (Ecu* target = ecu(); target && target->portKind() == PortKind::Ethernet)
            frame_.showNoEthernetRepliesHint();
    }
    if ((word & 0xFF) == 51)
        showEpkFailure();
}

void EcuConnection::onCommsEvent(RequestId id, const Operation& request)
{
    // Passes the full error word, while the tests below look at its low byte alone.
    host_.countCommsFailure(id, request.error);
    const EcuError code = request.error & 0xFF;
    Ecu* target = ecu();
    const vellora::Vdf* definition = target ? target->vdf() : nullptr;
    if (code == ecuerror::kWriteFailed) {
        dialogs_.addCommsFailure(request, definition);
        if (target && target->commsApi().protocol() && request.command.address != 0xFFFFFFFFu) {
            // A failed write is followed by a read at the same address, which asks for what the
            // ECU really holds. The copy keeps the other fields of the command and changes its
            // code and data.
            CommsCommand read = request.command;
            read.code = commscode::kRead;
            read.data = {};
            target->commsApi().memoryRequest(read);
        }
    } else if (code == ecuerror::kReadFailed) {
        dialogs_.addCommsFailure(request, definition);
    }
}

// ---- The ECU state watches ----

void EcuConnection::definitionAboutToReset()
{
    // The watched objects belong to the definition that goes.
    securityWatch_.unbind();
    checksumWatch_.unbind();
}

void EcuConnection::definitionReset()
{
    clearIssued_ = false;
    Ecu* target = ecu();
    // The watches are bound to objects of the new definition. Without a definition they are
    // released.
    if (Vdf* vdf = target ? target->vdf() : nullptr) {
        // Names compare without regard to case, with the fallback search.
        auto find = [vdf](const char* name) {
            return vdf->findParameter(korr::String(name), false, true);
        };
        securityWatch_.bind(&target->commsApi(), find("secstat"), [this](double value) {
            const std::optional<std::int64_t> reading = wholeReading(value);
            // A reading that is no whole number is passed as null, which sets the state back to
            // unknown. The pointer is valid for this call alone.
            onSecurityStatus(reading ? &*reading : nullptr);
        });
        // Unknown, so the first reading sets the baseline and raises no notification.
        securedState_ = -1;
        // Two names are tried in turn, the longer one first.
        EcuObject* checksum = find("error ee checksum");
        if (!checksum)
            checksum = find("error checksum");
        checksumWatch_.bind(&target->commsApi(), checksum, [this](double value) {
            // Only zero or not counts (a reading that is no number is not zero).
            const std::int64_t reading = value != 0.0 ? 1 : 0;
            onChecksumStatus(&reading);
        });
        // Unlike the security state, the first reading after this is announced, because neither 0
        // nor 1 equals -1.
        checksumErrorState_ = -1;
    } else {
        securityWatch_.unbind();
        checksumWatch_.unbind();
    }
    // The number was read under the previous definition, so it counts as unread again.
    serialNumber_ = korr::String();
    serialNumberUnread_ = true;
}

void EcuConnection::calibrationReset()
{
    clearIssued_ = false;
}

void EcuConnection::unbindWatches()
{
    securityWatch_.unbind();
    checksumWatch_.unbind();
}

void EcuConnection::onSecurityStatus(const std::int64_t* value)
{
    if (!value) {
        securedState_ = -1;
        return;
    }
    // Bit 7 alone decides: 0x85 is secured, 0x05 is not.
    const int secured = (*value & 0x80) ? 1 : 0;
    const int previous = securedState_;
    // Stored before the change is announced, so handlers that lead back here meet the new state.
    securedState_ = secured;
    if (previous != -1 && previous != secured)
        setSecured(secured != 0);
}

void EcuConnection::setSecured(bool secured)
{
    securedChanged_.emit(secured);
    // The notification follows the state: it closes when the ECU is no longer secured, and a
    // second one is not posted while one is open.
    if (!secured) {
        if (securedNotification_)
            securedNotification_->requestClose();
        return;
    }
    if (securedNotification_)
        return;
    korr::GuardedPtr<EcuConnection> self(this);
    securedNotification_ = dialogs_.postSecuredNotification([self] {
        if (self)
            self->reconnect();
    });
}

void EcuConnection::onChecksumStatus(const std::int64_t* value)
{
    if (!value) {
        checksumErrorState_ = -1;
        return;
    }
    const int error = *value != 0 ? 1 : 0;
    // Repeated readings are silent. After a reset, the readings 0, 0, 1 emit false, nothing and
    // then true.
    if (error == checksumErrorState_)
        return;
    checksumErrorState_ = error;
    checksumErrorChanged_.emit(error != 0);
}

bool EcuConnection::hasChecksumError() const
{
    Ecu* target = ecu();
    // An unknown state counts as no error, and so does a missing calibration.
    return target && target->calibration() && checksumErrorState_ == 1;
}
