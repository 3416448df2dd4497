#include "app/automation/server/ComECU.h"

#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/automation/server/ComJob.h"
#include "app/automation/server/ServerArguments.h"
#include "app/frame/AppMainFrame.h"
#include "app/logging/Job.h"
#include "app/mediator/EcuMediator.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/commsapi/GpsBeaconStartLine.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "ecu/transactions/EcuFileTransactions.h"
#include "ecu/transactions/EcuUploadCoProcessorFirmware.h"
#include "ecu/transactions/EcuUploadFirmware.h"
#include "gui/windows/AppMessageBox.h"

namespace korr {
namespace {

using AVariant = automation::Variant;

EcuMediator* frameMediator()
{
    txcore::AppMainFrame* frame = txcore::AppMainFrame::instance();
    return frame ? frame->mediator() : nullptr;
}

// The comms of the mediator's ECU report a connection.
bool isOnline(EcuMediator& mediator)
{
    vellora::Ecu* ecu = mediator.ecu();
    return ecu && ecu->isOnline();
}

} // namespace

HRESULT ComECU::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComEcu::iid);
}

ComJob* ComECU::jobFor(const vellora::EcuTransactionPtr& transaction)
{
    vellora::EcuTransaction* followed = transaction.get();
    // Nothing that will ever complete: the job has ended at once, failed.
    if (followed && followed->isPending() && !followed->host())
        followed = nullptr;
    return new ComJob(new txcore::EcuJob(followed));
}

EcuMediator* ComECU::connectedMediator()
{
    EcuMediator* mediator = frameMediator();
    if (!mediator)
        return nullptr;
    if (isOnline(*mediator))
        return mediator;
    if (!mediator->doConnect())
        return nullptr;
    // The connect may have replaced the frame's mediator meanwhile.
    return frameMediator();
}

HRESULT ComECU::run(EcuMediator& mediator, const vellora::EcuTransactionPtr& transaction,
                    const char* failure, ComJob** job)
{
    if (!mediator.runImmediately(transaction.get(), vellora::TransactionSignals())) {
        if (lastMessage().IsEmpty())
            setLastMessage(translate(String(failure)));
        return E_FAIL;
    }
    *job = jobFor(transaction);
    return S_OK;
}

template <class Operation>
HRESULT ComECU::mediatorJob(ComJob** job, Operation&& operation)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        *job = jobFor(operation(*mediator));
        return S_OK;
    });
}

HRESULT ComECU::get_Definition(ComDispatch** definition)
{
    if (!definition)
        return E_INVALIDARG;
    return E_NOTIMPL;
}

HRESULT ComECU::Connect(ITXv4FileOptions* options)
{
    return automation::automationCall(
        nullptr,
        [] {
            EcuMediator* mediator = frameMediator();
            if (!mediator)
                return E_POINTER;
            mediator->doConnect();
            return S_OK;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComECU::Disconnect(ITXv4FileOptions* options)
{
    return automation::automationCall(
        nullptr,
        [] {
            EcuMediator* mediator = frameMediator();
            if (!mediator)
                return E_POINTER;
            mediator->closeConnection();
            return S_OK;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComECU::get_IsConnected(std::int32_t* connected)
{
    if (!connected)
        return E_INVALIDARG;
    return automation::automationCall(nullptr, [&] {
        EcuMediator* mediator = frameMediator();
        if (!mediator)
            return E_POINTER;
        *connected = isOnline(*mediator) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComECU::ReadCalibration(const String& path, ITXv4FileOptions* options, ComJob** job)
{
    return automation::automationCall(
        nullptr,
        [&] {
            if (!job)
                return E_INVALIDARG;
            *job = nullptr;
            EcuMediator* mediator = connectedMediator();
            if (!mediator)
                return E_POINTER;
            if (!gui::wx::mayOverwriteFile(path))
                return E_FAIL;
            *job = jobFor(mediator->readCalibration(path));
            return S_OK;
        },
        automation::fileOptionsWordOf(options));
}

HRESULT ComECU::WriteCalibration(const String& path, ITXv4FileOptions*, ComJob** job)
{
    return mediatorJob(job, [&](EcuMediator& m) { return m.uploadCalibrationFile(path); });
}

HRESULT ComECU::VerifyCalibration(ComJob** job)
{
    return mediatorJob(job, [](EcuMediator& m) { return m.verifyCalibration(); });
}

HRESULT ComECU::ClearCalibrationToDefaults(ComJob** job)
{
    return mediatorJob(job, [](EcuMediator& m) { return m.clearCalibration(ClearMode::Defaults); });
}

HRESULT ComECU::ClearCalibrationToZero(ComJob** job)
{
    return mediatorJob(job, [](EcuMediator& m) { return m.clearCalibration(ClearMode::Zero); });
}

HRESULT ComECU::StoreChanges(ComJob** job)
{
    return mediatorJob(job, [](EcuMediator& m) { return m.commitCalibration(); });
}

HRESULT ComECU::EraseLog(ComJob** job)
{
    return mediatorJob(job, [](EcuMediator& m) { return m.eraseDataLog(); });
}

HRESULT ComECU::ProgramGpsBeaconStartLine(double startLongitude, double startLatitude,
                                          double endLongitude, double endLatitude, double heading,
                                          ComJob** job)
{
    const vellora::GpsBeaconStartLine line{startLongitude, startLatitude, endLongitude, endLatitude,
                                           heading};
    return mediatorJob(job, [&](EcuMediator& m) { return m.programGpsBeaconStartLine(line); });
}

HRESULT ComECU::ProgramFirmware(const String& path, ComJob** job)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        vellora::EcuTransactionPtr transaction;
        if (hasExtension(path, String(L"fin")))
            transaction = vellora::EcuTransactionPtr(new vellora::EcuUploadFirmware(path));
        else if (hasExtension(path, String(L"bin")))
            transaction =
                vellora::EcuTransactionPtr(new vellora::EcuUploadCoProcessorFirmware(path));
        else
            return E_FAIL;
        const HRESULT hr = run(*mediator, transaction, "Failed to program firmware.", job);
        if (succeeded(hr) && transaction->isPending())
            mediator->firmwareProgrammingStarted(transaction);
        return hr;
    });
}

HRESULT ComECU::CheckNotRunningFlag(ComJob** job)
{
    if (!job)
        return E_INVALIDARG;
    return automation::automationCall(nullptr, [&] {
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        vellora::EcuTransactionPtr transaction(new vellora::EcuCheckNotRunning());
        transaction->setNoPrompt(true);
        return run(*mediator, transaction, "Failed to check not running flag.", job);
    });
}

HRESULT ComECU::ReadEHL(const String&, ComJob** job)
{
    if (!job)
        return E_INVALIDARG;
    return E_NOTIMPL;
}

namespace {
constexpr const char* kDownloadFailed = "Failed to download log.";
} // namespace

HRESULT ComECU::ReadEcuFile(int type, const String& path, ComJob** job)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        return run(*mediator, vellora::EcuTransactionPtr(new vellora::EcuReadEcuFile(type, path)),
                   kDownloadFailed, job);
    });
}

HRESULT ComECU::WriteEcuFile(int type, const String& path, ComJob** job)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        return run(*mediator, vellora::EcuTransactionPtr(new vellora::EcuWriteEcuFile(type, path)),
                   kDownloadFailed, job);
    });
}

HRESULT ComECU::EraseEcuFile(int type, ComJob** job)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        return run(*mediator, vellora::EcuTransactionPtr(new vellora::EcuEraseEcuFile(type)),
                   kDownloadFailed, job);
    });
}

HRESULT ComECU::ReadLog(const String& path, ComJob** job)
{
    return automation::automationCall(nullptr, [&] {
        if (!job)
            return E_INVALIDARG;
        *job = nullptr;
        EcuMediator* mediator = connectedMediator();
        if (!mediator)
            return E_POINTER;
        return run(*mediator, vellora::EcuTransactionPtr(new vellora::EcuDownloadLog(path)),
                   kDownloadFailed, job);
    });
}

HRESULT ComECU::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    ComJob* job = nullptr;
    const auto text = [&](std::size_t i) { return automation::textArgument(args.at(i)); };
    switch (call.member->id) {
    case 1: {
        ComDispatch* definition = nullptr;
        return get_Definition(&definition);
    }
    case 2: {
        automation::FileOptionsArgument options(args.at(0));
        return Connect(options.get());
    }
    case 3: {
        automation::FileOptionsArgument options(args.at(0));
        return Disconnect(options.get());
    }
    case 4: {
        std::int32_t connected = 0;
        const HRESULT hr = get_IsConnected(&connected);
        if (succeeded(hr))
            out = AVariant::ofI4(connected);
        return hr;
    }
    case 5: {
        automation::FileOptionsArgument options(args.at(1));
        return automation::dispatchResult(ReadCalibration(text(0), options.get(), &job), job, out);
    }
    case 6: {
        automation::FileOptionsArgument options(args.at(1));
        return automation::dispatchResult(WriteCalibration(text(0), options.get(), &job), job, out);
    }
    case 7:
        return automation::dispatchResult(VerifyCalibration(&job), job, out);
    case 8:
        return automation::dispatchResult(ClearCalibrationToDefaults(&job), job, out);
    case 9:
        return automation::dispatchResult(ClearCalibrationToZero(&job), job, out);
    case 10:
        return automation::dispatchResult(ProgramFirmware(text(0), &job), job, out);
    case 11:
        return automation::dispatchResult(CheckNotRunningFlag(&job), job, out);
    case 12:
        return automation::dispatchResult(StoreChanges(&job), job, out);
    case 13:
        return automation::dispatchResult(ReadEHL(text(0), &job), job, out);
    case 14:
        return automation::dispatchResult(ReadEcuFile(args.at(0).intVal, text(1), &job), job, out);
    case 15:
        return automation::dispatchResult(WriteEcuFile(args.at(0).intVal, text(1), &job), job, out);
    case 16:
        return automation::dispatchResult(EraseEcuFile(args.at(0).intVal, &job), job, out);
    case 17:
        return automation::dispatchResult(ReadLog(text(0), &job), job, out);
    case 18:
        return automation::dispatchResult(EraseLog(&job), job, out);
    case 19:
        return automation::dispatchResult(
            ProgramGpsBeaconStartLine(args.at(0).dblVal, args.at(1).dblVal, args.at(2).dblVal,
                                      args.at(3).dblVal, args.at(4).dblVal, &job),
            job, out);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
