#pragma once
// vellora::IEcuMediator: the ECU mediator as the ECU transactions see it (the
// GUI's mediator implements it; tests use a fake). It is the comms engine's
// client (ICommsClient: the engine holds it as that and calls nothing else)
// and the host of the transactions: it gives them their ECU, starts them,
// keeps the active ones and hears when they start and complete, and it
// answers what connecting, the calibration transactions and firmware
// programming ask of the user and of the connection.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/ICommsClient.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>

namespace vellora {

class CommsFactory;
class Ecu;
class EcuTransaction;
class ICalibration;
class Vdf;

// What the user chose at the password prompt of a secured ECU.
enum class PasswordPromptAction : int
{
    // The answer is the password typed.
    Password = 0,
    Cancel = 1,
    DestroySecureCalibration = 2,
    // Go on without unlocking.
    ContinueLocked = 3,
};

// Why a transaction offers the user an ECU reset.
enum class ResetPrompt : int
{
    // Firmware programming finished.
    AfterProgramming = 2,
    // Firmware programming waits for the ECU to come back.
    WhileWaiting = 7,
    // The calibration of a secured ECU was cleared (the ECU error word
    // ecuerror::kSecured).
    AfterSecuredClear = 9,
};

class IEcuMediator : public ICommsClient
{
public:
    // ---- Host of the ECU transactions ----
    // The ECU the transactions work on, or none.
    virtual Ecu* ecu() { return nullptr; }
    // Starts the transaction for a client (EcuTransaction::start). While it
    // is under way afterwards (start answered true and it has no result
    // yet) the host keeps it active and holds a reference to it; when start
    // answers false the host reports 17 ("Operation failed") on the
    // client's `completed`. This default runs nothing and reports 17.
    virtual bool runImmediately(EcuTransaction* transaction, const TransactionSignals& signals);
    // The transaction put itself under way.
    virtual void transactionStarted(EcuTransaction* transaction) {}
    // The transaction completed with the code: the host forgets it (and, as
    // the transaction asks, closes the connection after a failure).
    virtual void transactionComplete(EcuTransaction* transaction, EcuError code) {}
    // Forgets an active transaction without completing it (it handed
    // itself to a sub-transaction).
    virtual void removeTransaction(EcuTransaction* transaction) {}
    // The installed definition for the identities: by default the lookup
    // of the ECU's services (none without an ECU).
    virtual std::shared_ptr<Vdf> findDefinition(const EcuIdentityList& identities);

    // ---- What connecting asks of the host (each default answers as a
    // host without a user would) ----
    // The comms factory of the selected port; none by default.
    virtual std::shared_ptr<CommsFactory> commsFactory() { return nullptr; }
    // Readies the host for a new connection; false refuses it.
    virtual bool prepareForConnecting() { return true; }
    // Closes the ECU connection at once.
    virtual void closeConnection() {}
    // Asks to close the current calibration; false when the user refuses.
    virtual bool closeCalibration() { return true; }
    // Makes the definition the loaded one (the host keeps it and gives it
    // to its ECU).
    virtual void setVdf(const std::shared_ptr<Vdf>& definition) {}
    // Whether a newer installed definition applies to the identity.
    virtual bool hasNewerDefinition(const EcuIdentity& identity) { return false; }
    // The password the host keeps for the ECU; empty when none.
    virtual korr::String storedPassword() { return korr::String(); }
    // Asks the user for the password of a secured ECU (for the connect
    // reason): `action` says what to do, and with Password the answer is
    // the password typed.
    virtual korr::String promptPassword(int connectReason, PasswordPromptAction& action)
    {
        action = PasswordPromptAction::Cancel;
        return korr::String();
    }
    // Asks the user to stop the controlled system; true when confirmed.
    virtual bool requestEngineStop() { return false; }
    // Before a log download of an unsecured ECU: false when the ECU's
    // internal logging list is not valid and the user did not go on.
    virtual bool validateLogList() { return true; }

    // ---- What the calibration transactions ask of the host ----
    // Offers the user an ECU reset for the reason (WhileWaiting and
    // AfterSecuredClear ask; every other reason answers true at once); true
    // when the user says the ECU was reset. By default true.
    virtual bool promptResetEcu(ResetPrompt kind) { return true; }
    // Connecting, with the calibration synchronise after it, ended with
    // the code.
    virtual void onConnected(EcuError code) {}
    // Compares a calibration read back from the ECU with the PC copy and
    // shows the result: 0 equal ("No Differences"), 19 when they differ
    // ("Differences Detected!"). With `silent` the host shows it inside its
    // silent scope (no message box). A host without a user compares nothing
    // and answers 17 ("Operation failed").
    virtual EcuError showVerifyResult(ICalibration* readBack, bool silent) { return 17; }
    // Compares a written calibration with the one read back over the
    // calibration ranges: 0 equal, otherwise the host's code (by default 17:
    // nothing compared).
    virtual EcuError showVerifyRangeResult(ICalibration* written, ICalibration* readBack)
    {
        return 17;
    }

    // ---- What firmware programming asks of the host ----
    // The baud rate the host's connection runs at; 0 when unknown.
    virtual std::uint32_t currentBaudRate() { return 0; }
    // Switches the connection to the baud rate (and keeps it for the port).
    virtual void changeBaudRate(std::uint32_t rate) {}

    // The level of a mediator state code: 3 for 1, 2 for 2, 1 for 4, else 0.
    static int stateCodeLevel(int code);
};

} // namespace vellora
