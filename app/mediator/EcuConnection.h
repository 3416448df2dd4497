#pragma once
// EcuConnection: the ECU mediator's connection to the ECU. It connects
// (offering to save first, and deferring the connect while a disconnect is
// under way), reconnects and disconnects, chooses the port and keeps the
// port types' baud rates, and reacts to what the comms engine reports:
// status words (with the "ECU Went Offline" dialog), events (the "Aborted"
// and "Disconnected" reports, the EPK failure), status messages, failed
// requests through the failure limiter, the identity and the serial number.
// It watches the ECU's security status ("secstat", with the "ECU Is
// Secured" notification) and its checksum error for the life of a
// definition.
//
// A part of EcuMediator: the mediator owns it, forwards the operations of
// these names to it and lends it its Ecu, its progress dialogs and its other
// parts; the interface operations it reaches (closeConnection,
// closeCalibration, setVdf, findDefinition, countCommsFailure) it calls on
// the mediator. Failures of the ECU side are reported through the mediator's
// windows; nothing is thrown. Main thread only.
#include "app/live_data/EcuObjectMonitor.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/transactions/Ecu.h"

#include <cstdint>
#include <functional>
#include <memory>

struct AppServices;
class EcuMediator;
class IMediatorDialogs;
class IMediatorFrameHost;
class IMediatorWindow;

namespace vellora {
class CommsFactory;
class EcuIdentity;
struct Operation;
} // namespace vellora

class EcuConnection : public korr::GuardedObject
{
public:
    // The clock of the comms failure limiter (milliseconds).
    using NowMs = std::function<std::int64_t()>;

    EcuConnection(EcuMediator& mediator, const AppServices& services, IMediatorFrameHost& frame,
                  IMediatorDialogs& dialogs, NowMs nowMs);
    ~EcuConnection() override;
    EcuConnection(const EcuConnection&) = delete;
    EcuConnection& operator=(const EcuConnection&) = delete;

    // ---- Connecting and disconnecting ----
    // The comms factory of the selected port, asking for a port first when
    // none is configured; null when the user chose none.
    std::shared_ptr<vellora::CommsFactory> commsFactory();
    // Connects with the selected port after offering to save (deferred
    // while a disconnect is under way).
    void doConnect();
    // Connects again at once, without a save prompt or a synchronise.
    void reconnect();
    // Aborts the running transactions and asks the comms layer to
    // disconnect; nothing when not connected.
    void closeConnection();
    // The same, waiting until the comms thread has stopped.
    void closeConnectionAndWait();
    // Asked by the connect transaction before it opens the port: false when
    // the user declined the safety warning.
    bool prepareForConnecting();
    // The connect transaction ended (its synchronise included).
    void onConnected(vellora::EcuError error);
    void onIdentified(const vellora::EcuIdentity& identity, vellora::PortKind portKind,
                      std::uint32_t baudRate);
    void onReadSerialNumber();

    // ---- The port's speed and pacing ----
    void changeBaudRate(std::uint32_t rate);
    std::uint32_t currentBaudRate();
    void detectBaudRate();
    void resetCommsThrottle();
    int commsState() const;

    // ---- The comms engine's reports ----
    void onCommsStatus(vellora::EcuError word);
    void onStatusMessage(const korr::String& text, vellora::CommsMsgLevel level);
    // The failure limiter: at most four reports in a burst.
    void countCommsFailure(vellora::EcuError word);
    void onCommsEvent(vellora::RequestId id, const vellora::Operation& request);
    void onCommsStatusFlags(std::uint32_t status);

    // ---- The ECU state watches ----
    // The readings of the two watches: the object's value, or none when
    // the definition has no such object.
    void onSecurityStatus(const std::int64_t* value);
    void onChecksumStatus(const std::int64_t* value);
    bool hasChecksumError() const;
    // The ECU's definition is about to change: the watched objects go with
    // it.
    void definitionAboutToReset();
    // The ECU's definition changed: the watches follow the new one's
    // objects (none without a definition) and the serial number is unread.
    void definitionReset();
    // The ECU's calibration alone was reset.
    void calibrationReset();
    // The Ecu goes: the watches let go of it.
    void unbindWatches();

    // ---- State ----
    bool isDisconnecting() const { return disconnecting_; }
    bool reconnectPending() const { return reconnectPending_; }
    int securedState() const { return securedState_; }
    const korr::String& serialNumber() const { return serialNumber_; }

private:
    void startConnect();
    void onChangeConnection();
    void showWentOffline();
    void showEpkFailure();
    void setSecured(bool secured);
    void storeBaudRate(vellora::PortKind kind, std::uint32_t rate);
    vellora::Ecu* ecu() const;
    // The capability of the open engine, or null.
    template <class Capability>
    Capability* capability()
    {
        vellora::Ecu* target = ecu();
        vellora::Comms* protocol = target ? target->commsApi().protocol() : nullptr;
        return protocol ? protocol->capability<Capability>() : nullptr;
    }

    EcuMediator& mediator_;
    const AppServices& services_;
    IMediatorFrameHost& frame_;
    IMediatorDialogs& dialogs_;
    NowMs nowMs_;

    bool reconnectPending_ = false;
    bool disconnecting_ = false;
    txcore::EcuObjectMonitor securityWatch_;
    int securedState_ = -1;
    korr::GuardedPtr<IMediatorWindow> securedNotification_;
    txcore::EcuObjectMonitor checksumWatch_;
    int checksumErrorState_ = -1;
    std::uint32_t commsStatus_ = 0;
    bool offlinePromptSuppressed_ = false;
    bool serialNumberUnread_ = true;
    korr::String serialNumber_;
    // The user chose to clear the calibration of a secured ECU.
    bool clearIssued_ = false;
    bool noReplyHintShown_ = false;
    int failureCount_ = 0;
    std::int64_t failureLast_ = 0;
    bool epkStayConnected_ = false;
    bool epkFailureSeen_ = false;
    korr::GuardedPtr<IMediatorWindow> wentOfflineDialog_;
    korr::GuardedPtr<IMediatorWindow> portSelectionDialog_;
    korr::GuardedPtr<IMediatorWindow> epkFailureDialog_;
};
