#pragma once
// vellora::EcuLogTransfer: what a log download runs after its transfer: the
// report of the time taken, the switch back to the previous transfer rate
// and the question whether to erase the log. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>
#include <functional>

namespace vellora {

// The base of a log download: what runs after the transfer. The download
// sets `rateSwitched` and `previousRate` when it switched the transfer rate,
// `summaryText` when its transfer produced one, and `erasePrompt`, asked
// after a successful download whether to erase the log (1 erase, 2 abort,
// any other answer: keep it); it connects onLogDownloadComplete to the
// transfer's completion.
class EcuLogTransfer : public EcuTransaction
{
public:
    using EcuTransaction::EcuTransaction;

    bool rateSwitched = false;
    std::uint32_t previousRate = 0;
    korr::String summaryText;
    std::function<int()> erasePrompt;

    void onLogDownloadComplete(EcuError code);

protected:
    // Queues the switch back to the previous rate with no handler (once).
    void revertRateWithoutWaiting();

private:
    void afterRevert(EcuError code);
    RequestId queueRevert();
};

} // namespace vellora
