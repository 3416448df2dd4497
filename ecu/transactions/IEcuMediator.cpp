#include "ecu/transactions/IEcuMediator.h"

#include "ecu/transactions/Ecu.h"

namespace vellora {

std::shared_ptr<Vdf> IEcuMediator::findDefinition(const EcuIdentityList& identities)
{
    Ecu* target = ecu();
    return target ? findInstalledDefinition(target->services(), identities) : nullptr;
}

bool IEcuMediator::runImmediately(EcuTransaction*, const TransactionSignals& signals)
{
    signals.completed->emit(ecuerror::kOperationFailed);
    return false;
}

int IEcuMediator::stateCodeLevel(int code)
{
    switch (code) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}

} // namespace vellora
