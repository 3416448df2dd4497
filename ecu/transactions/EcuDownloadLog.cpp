#include "ecu/transactions/EcuDownloadLog.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuSynchroniseStep.h"

namespace vellora {

namespace {
// Connect reason of the prerequisites of a log download.
constexpr std::int32_t kLogDownloadReason = 1;

// Port kinds whose transfer rate can be raised: serial, simulator, FTDI.
bool rateCanBeRaised(PortKind portKind)
{
    return portKind == PortKind::Com || portKind == PortKind::Simulator ||
           portKind == PortKind::Ftdi;
}
} // namespace

EcuDownloadLog::EcuDownloadLog(const korr::String& targetPath)
    : EcuLogTransfer(korr::translate("Read Log")), targetPath_(targetPath)
{}

void EcuDownloadLog::setBeforeDownload(BeforeDownload callback, korr::GuardedObject* owner)
{
    beforeDownload_ = std::move(callback);
    beforeDownloadOwner_ = owner;
    hasBeforeDownloadOwner_ = owner != nullptr;
}

bool EcuDownloadLog::hasNewData() const
{
    if (!started_)
        return false;
    korr::FileInfo info;
    if (!korr::getFileInfo(targetPath_, info))
        return false;
    return info.lastWrite != timeBefore_ && info.size != 0;
}

bool EcuDownloadLog::run()
{
    started_ = false;
    timeBefore_ = 0;
    if (!isReady())
        return runSubTransaction(
            korr::GuardedPtr<EcuTransaction>(new EcuConnect(kLogDownloadReason)));
    Ecu* e = ecu();
    if (!syncAttempted_ && (!e->calibration() || !e->synchronised())) {
        syncAttempted_ = true;
        return runSubTransaction(
            korr::GuardedPtr<EcuTransaction>(makeSynchroniseTransaction(e, kLogDownloadReason)));
    }
    Vdf* definition = e->vdf();
    if (!notRunningChecked_) {
        notRunningChecked_ = true;
        if (!definition || !definition->findSystemConstant("NO_LOG_DOWNLOAD_NRF_CHECK"))
            return runSubTransaction(korr::GuardedPtr<EcuTransaction>(new EcuCheckNotRunning()));
    }
    IEcuMediator* h = host();
    if (!e->commsApi().isSecured() && h && !h->validateLogList()) {
        log(korr::translate("Internal logging setup is not valid."), CommsMsgError);
        complete(ecuerror::kAbortedByUser);
        return false;
    }
    bool raise = false;
    RateChoice choice;
    if (rateCanBeRaised(e->portKind()) && chooseTransferRate_ && definition) {
        if (Parameter* baud = definition->findParameterNoCase("TXBaudEx")) {
            choice.baudObject = baud;
            choice.maxPacketSize = e->commsApi().maxPacketSize();
            choice.rate = e->commsApi().currentBaudRate();
            raise = chooseTransferRate_(choice);
        }
    }
    if (isAborted()) {
        complete(ecuerror::kAbortedByUser);
        return false;
    }
    if (raise) {
        rateDuring_ = choice.rate;
        switchRate();
    } else {
        download();
    }
    return true;
}

void EcuDownloadLog::switchRate()
{
    Ecu* e = ecu();
    previousRate = e->commsApi().currentBaudRate();
    log(korr::String(korr::translate("Switching transfer rate to %1...")).arg(rateDuring_).str(),
        CommsMsgInfo);
    requestStep([this] { return ecu() ? ecu()->commsApi().switchTransferRate(rateDuring_) : 0; },
                [this](EcuError code) { onRateSwitched(code); });
}

void EcuDownloadLog::onRateSwitched(EcuError code)
{
    attachRequestSignals(0);
    if (code != 0) {
        log(korr::translate("Failed to switch transfer rate."), CommsMsgWarning);
        complete(code);
        return;
    }
    rateSwitched = true;
    log(korr::String(korr::translate("Transfer rate switched to %1.")).arg(rateDuring_).str(),
        CommsMsgInfo);
    download();
}

void EcuDownloadLog::download()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed,
                   [this](EcuError code) { onLogDownloadComplete(code); });
    if (beforeDownload_) {
        if (hasBeforeDownloadOwner_ && beforeDownloadOwner_.isNull()) {
            revertRateWithoutWaiting();
            complete(ecuerror::kAborted);
            return;
        }
        beforeDownload_(targetPath_);
    }
    korr::FileInfo info;
    timeBefore_ = korr::getFileInfo(targetPath_, info) ? info.lastWrite : 0;
    started_ = true;
    restartClock();
    const bool erase = erasePrompt ? false : eraseAfterDownload_;
    Ecu* e = ecu();
    const RequestId id = e ? e->commsApi().downloadLog(targetPath_, erase) : 0;
    attachRequestSignals(id);
    if (id == 0) {
        revertRateWithoutWaiting();
        complete(ecuerror::kRequestNotCreated);
    }
}

} // namespace vellora
