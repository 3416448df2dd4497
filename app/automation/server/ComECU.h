#pragma once
// The ECU of the running program as a client sees it (ITXv4Ecu). It keeps
// no state: each call reaches the main frame's mediator anew (none without
// a frame) and either asks it for an operation or builds a transaction and
// has the mediator run it at once, without a progress dialog.
//
// The long operations answer as soon as their transaction started, with a
// new job (ComJob over an EcuJob) the client owns. Before one starts, a
// connection check: an ECU on line passes, else the mediator's connect is
// started and the check passes when it did; a failed check is E_POINTER.
// A transaction the mediator refused to start is E_FAIL with the
// operation's text as the last error text (unless a box left one). The
// mediator's operations may hand back no transaction, or one that never
// started (a write without a file, a commit without a calibration): their
// job has completed, failed, with "No command executed", so that a wait on
// it returns at once.
//
// ProgramFirmware chooses by the file's extension: "fin" the firmware
// upload, "bin" the co-processor's; any other is E_FAIL with no text and
// starts nothing. While a firmware upload runs the mediator knows it, and
// the frame's Program Firmware... waits for its end.
//
// Every call runs in an automation scope. Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/ComInterfaces.h"
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>

class EcuMediator;

namespace korr {

class ComJob;

class IComEcu : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4Ecu;

protected:
    ~IComEcu() = default;
};

class ComECU final : public ComDispatchObject<IComEcu>
{
public:
    ComECU() = default;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT get_Definition(ComDispatch** definition);
    HRESULT Connect(ITXv4FileOptions* options);
    HRESULT Disconnect(ITXv4FileOptions* options);
    HRESULT get_IsConnected(std::int32_t* connected);
    HRESULT ReadCalibration(const String& path, ITXv4FileOptions* options, ComJob** job);
    HRESULT WriteCalibration(const String& path, ITXv4FileOptions* options, ComJob** job);
    HRESULT VerifyCalibration(ComJob** job);
    HRESULT ClearCalibrationToDefaults(ComJob** job);
    HRESULT ClearCalibrationToZero(ComJob** job);
    HRESULT ProgramFirmware(const String& path, ComJob** job);
    HRESULT CheckNotRunningFlag(ComJob** job);
    HRESULT StoreChanges(ComJob** job);
    HRESULT ReadEHL(const String& path, ComJob** job);
    HRESULT ReadEcuFile(int type, const String& path, ComJob** job);
    HRESULT WriteEcuFile(int type, const String& path, ComJob** job);
    HRESULT EraseEcuFile(int type, ComJob** job);
    HRESULT ReadLog(const String& path, ComJob** job);
    HRESULT EraseLog(ComJob** job);
    HRESULT ProgramGpsBeaconStartLine(double startLongitude, double startLatitude,
                                      double endLongitude, double endLatitude, double heading,
                                      ComJob** job);

    // A job for what a mediator operation handed back (see above).
    static ComJob* jobFor(const vellora::EcuTransactionPtr& transaction);

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    // The connection check: null when it failed.
    static EcuMediator* connectedMediator();
    // Runs a transaction ComECU built; E_FAIL with `failure` when refused.
    static HRESULT run(EcuMediator& mediator, const vellora::EcuTransactionPtr& transaction,
                       const char* failure, ComJob** job);
    // A mediator operation after the connection check.
    template <class Operation>
    static HRESULT mediatorJob(ComJob** job, Operation&& operation);
};

} // namespace korr
