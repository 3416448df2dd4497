#include "ecu/transactions/EcuDurazuRecoverECU.h"

#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/transactions/Ecu.h"

namespace vellora {

EcuDurazuRecoverECU::EcuDurazuRecoverECU(const korr::String& path, const EcuIdentity& unit)
    : EcuTransaction(korr::translate("Recover ECU")), firmwarePath(path), identity(unit)
{}

bool EcuDurazuRecoverECU::run()
{
    connectRequestSignals();
    connectGuarded(*requestSignals().completed, [this](EcuError code) { complete(code); });
    restartClock();
    log(korr::translate("Recovering ECU..."), CommsMsgInfo);
    IEcuMediator* h = host();
    Ecu* e = ecu();
    RequestId id = 0;
    if (h && e) {
        // The host may ask the user for a port first.
        const std::shared_ptr<CommsFactory> factory = h->commsFactory();
        // Without a factory the comms API raises "Could not create comms
        // protocol layer", which ends the transaction with 14.
        id = e->openForRecovery(firmwarePath, h, factory, identity);
    }
    attachRequestSignals(id);
    if (id == 0) {
        complete(ecuerror::kRequestNotCreated);
        return false;
    }
    return true;
}

void EcuDurazuRecoverECU::complete(EcuError code)
{
    // The engine was opened for the recovery only.
    if (isPending())
        if (Ecu* e = ecu())
            e->commsApi().disconnect();
    EcuTransaction::complete(code);
}

} // namespace vellora
