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
// A part of EcuMediator: the mediator owns it and forwards the operations of
// these names to it. What the part works with comes in its Context: the
// application's services, the main frame, the windows, the state the
// mediator shares with its parts (MediatorState), the signals it raises, and
// its Host, through which it asks for the mediator's Ecu, runs and aborts
// transactions, reaches the interface operations (closeConnection,
// closeCalibration, setVdf, findDefinition, countCommsFailure) and the
// operations of the other two parts. Failures of the ECU side are reported
// through the mediator's windows; nothing is thrown. Main thread only.
#include "app/live_data/EcuObjectMonitor.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/Ecu.h"

#include <cstdint>
#include <functional>
#include <memory>

struct AppServices;
class IMediatorDialogs;
class IMediatorFrameHost;
class IMediatorWindow;
struct MediatorState;

namespace vellora {
class CommsFactory;
class EcuTransaction;
struct Operation;
class Vdf;
} // namespace vellora

class EcuConnection : public korr::GuardedObject
{
public:
    // The clock of the comms failure limiter (milliseconds).
    using NowMs = std::function<std::int64_t()>;

    // What the connection asks of the mediator and of its other parts.
    class Host
    {
    public:
        virtual ~Host() = default;

        // ---- The mediator ----
        // The mediator's Ecu, or null once it is gone.
        virtual vellora::Ecu* ecu() = 0;
        // Runs the transaction under a new progress dialog.
        virtual bool runWithProgress(vellora::EcuTransaction* transaction,
                                     const korr::String& message) = 0;
        virtual void abortActiveTransactions() = 0;
        // The transactions' host operations, asked of the mediator as the
        // transactions ask them.
        virtual void closeConnection() = 0;
        virtual bool closeCalibration() = 0;
        virtual void setVdf(const std::shared_ptr<vellora::Vdf>& definition) = 0;
        virtual std::shared_ptr<vellora::Vdf>
        findDefinition(const vellora::EcuIdentityList& identities) = 0;
        virtual void countCommsFailure(vellora::RequestId id, vellora::EcuError word) = 0;

        // ---- The current calibration and its file ----
        virtual bool checkAndPromptSave() = 0;
        virtual bool isModified() const = 0;
        virtual void setModified(bool on) = 0;
        virtual bool openMatchingCal(int mode) = 0;

        // ---- The transfers ----
        virtual void verifyCalibration() = 0;
        virtual void closeAutoStoreQuestion() = 0;
        virtual void closeNotOnlineNotification() = 0;
        virtual void watchCalibration() = 0;
        virtual void rememberCalibrationData() = 0;
        virtual void noteAutoStoreState() = 0;
    };

    // What the connection works with; each referred object outlives it.
    struct Context
    {
        const AppServices& services;
        IMediatorFrameHost& frame;
        IMediatorDialogs& dialogs;
        MediatorState& state;
        Host& host;
        NowMs nowMs;
        // The mediator's signals the connection raises.
        korr::Signal<bool>& securedChanged;
        korr::Signal<bool>& checksumErrorChanged;
        korr::Signal<>& connectionLost;
    };

    explicit EcuConnection(Context context);
    ~EcuConnection() override;
    EcuConnection(const EcuConnection&) = delete;
    EcuConnection& operator=(const EcuConnection&) = delete;

    // ---- Connecting and disconnecting ----
    // The comms factory of the selected port, asking for a port first when
    // none is configured; null when the user chose none.
    std::shared_ptr<vellora::CommsFactory> commsFactory();
    // Connects with the selected port after offering to save (deferred
    // while a disconnect is under way). True when the connect was started
    // or is to start once the disconnect has ended; false when the save
    // check was cancelled or the connect transaction refused to start.
    bool doConnect();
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
    bool startConnect();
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

    const AppServices& services_;
    IMediatorFrameHost& frame_;
    IMediatorDialogs& dialogs_;
    MediatorState& state_;
    Host& host_;
    NowMs nowMs_;
    korr::Signal<bool>& securedChanged_;
    korr::Signal<bool>& checksumErrorChanged_;
    korr::Signal<>& connectionLost_;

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
