#include "ecu/transactions/EcuDownloadLog.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuFileTransactions.h"
#include "ecu/transactions/EcuSynchroniseStep.h"

namespace vellora {

namespace {
// Connect reason of the prerequisites of a log download.
constexpr std::int32_t kLogDownloadReason = 1;

// Port kinds whose transfer rate can be raised: serial, simulator, FTDI.
bool rateCanBeRaised(int portKind)
{
    return portKind == 0 || portKind == 3 || portKind == 4;
}
} // namespace

EcuDownloadLog::EcuDownloadLog(const korr::String& targetPath)
    : EcuTransaction(korr::translate("Read Log")), targetPath_(targetPath)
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
        return runSubTransaction(korr::GuardedPtr<EcuTransaction>(
            makeSynchroniseTransaction(kLogDownloadReason)));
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
    rateBefore_ = e->commsApi().currentBaudRate();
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
    rateSwitched_ = true;
    log(korr::String(korr::translate("Transfer rate switched to %1.")).arg(rateDuring_).str(),
        CommsMsgInfo);
    download();
}

void EcuDownloadLog::download()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { onDownloaded(code); });
    if (beforeDownload_) {
        if (hasBeforeDownloadOwner_ && beforeDownloadOwner_.isNull()) {
            revertWithoutWaiting();
            complete(ecuerror::kAborted);
            return;
        }
        beforeDownload_(targetPath_);
    }
    korr::FileInfo info;
    timeBefore_ = korr::getFileInfo(targetPath_, info) ? info.lastWrite : 0;
    started_ = true;
    restartClock();
    const bool erase = askEraseLog_ ? false : eraseAfterDownload_;
    Ecu* e = ecu();
    const RequestId id = e ? e->commsApi().downloadLog(targetPath_, erase) : 0;
    attachRequestSignals(id);
    if (id == 0) {
        revertWithoutWaiting();
        complete(ecuerror::kRequestNotCreated);
    }
}

void EcuDownloadLog::onDownloaded(EcuError code)
{
    updateClock();
    attachRequestSignals(0);
    if (code != 0) {
        revertWithoutWaiting();
        complete(code);
        return;
    }
    const korr::String duration =
        durationText_.empty() ? secondsText(elapsedSeconds()) : durationText_;
    log(korr::String(korr::translate("Read log in %1 seconds.")).arg(duration).str(), CommsMsgInfo);
    if (!rateSwitched_) {
        afterRevert(0);
        return;
    }
    // Switched back once only: the later steps must not revert again.
    rateSwitched_ = false;
    log(korr::String(korr::translate("Reverting transfer rate to %1...")).arg(rateBefore_).str(),
        CommsMsgInfo);
    requestStep([this] { return ecu() ? ecu()->commsApi().switchTransferRate(rateBefore_) : 0; },
                [this](EcuError revertCode) {
                    attachRequestSignals(0);
                    log(korr::translate("Reverted transfer rate."), CommsMsgInfo);
                    afterRevert(revertCode);
                });
}

void EcuDownloadLog::afterRevert(EcuError code)
{
    if (code != 0) {
        revertWithoutWaiting();
        complete(code);
        return;
    }
    askErase();
}

void EcuDownloadLog::askErase()
{
    const int answer = askEraseLog_ ? askEraseLog_() : 0;
    if (answer == 1) {
        connectRequestSignals();
        connectGuarded(*requestSignals().completed, [this](EcuError code) {
            attachRequestSignals(0);
            revertWithoutWaiting();
            complete(code);
        });
        Ecu* e = ecu();
        const RequestId id = e ? e->commsApi().eraseLog() : 0;
        attachRequestSignals(id);
        if (id == 0) {
            revertWithoutWaiting();
            complete(ecuerror::kRequestNotCreated);
        }
        return;
    }
    revertWithoutWaiting();
    if (answer == 2)
        complete(ecuerror::kAbortedByUser);
    else if (isPending())
        complete(0);
}

void EcuDownloadLog::revertWithoutWaiting()
{
    if (!rateSwitched_)
        return;
    rateSwitched_ = false;
    log(korr::String(korr::translate("Reverting transfer rate to %1...")).arg(rateBefore_).str(),
        CommsMsgInfo);
    if (Ecu* e = ecu(); e && e->commsApi().protocol())
        e->commsApi().switchTransferRate(rateBefore_);
}

} // namespace vellora
