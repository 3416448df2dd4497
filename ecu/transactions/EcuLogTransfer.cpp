#include "ecu/transactions/EcuLogTransfer.h"

#include "ecu/transactions/Ecu.h"

#include <cstdio>
#include <string>

namespace vellora {

RequestId EcuLogTransfer::queueRevert()
{
    Ecu* e = ecu();
    log(korr::String(korr::translate("Reverting transfer rate to %1..."))
            .arg(korr::String(std::to_string(previousRate)))
            .str(),
        CommsMsgInfo);
    // Reverted once, whatever comes of it.
    rateSwitched = false;
    if (!e || !e->commsApi().protocol())
        return 0;
    return e->commsApi().switchTransferRate(previousRate);
}

void EcuLogTransfer::revertRateWithoutWaiting()
{
    if (rateSwitched)
        queueRevert();
}

void EcuLogTransfer::onLogDownloadComplete(EcuError code)
{
    updateClock();
    if (code != 0) {
        revertRateWithoutWaiting();
        complete(code);
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", elapsedSeconds());
    log(korr::String(korr::translate("Read log in %1 seconds."))
            .arg(summaryText.empty() ? korr::String(seconds) : summaryText)
            .str(),
        CommsMsgInfo);
    if (rateSwitched) {
        requestStep([this] { return queueRevert(); },
                    [this](EcuError c) {
                        log(korr::translate("Reverted transfer rate."), CommsMsgInfo);
                        afterRevert(c);
                    });
        return;
    }
    afterRevert(0);
}

void EcuLogTransfer::afterRevert(EcuError code)
{
    if (code != 0) {
        revertRateWithoutWaiting();
        complete(code);
        return;
    }
    const int answer = erasePrompt ? erasePrompt() : 0;
    if (answer == 1) {
        Ecu* e = ecu();
        connectRequestSignals();
        connectGuarded(*requestSignals().completed, [this](EcuError c) {
            revertRateWithoutWaiting();
            complete(c);
        });
        const RequestId id =
            e && e->commsApi().protocol() ? e->commsApi().eraseLog() : RequestId(0);
        attachRequestSignals(id);
        if (id == 0) {
            revertRateWithoutWaiting();
            complete(ecuerror::kRequestNotCreated);
        }
        return;
    }
    revertRateWithoutWaiting();
    if (answer == 2) {
        complete(ecuerror::kAbortedByUser);
        return;
    }
    if (isPending())
        complete(0);
}

} // namespace vellora
