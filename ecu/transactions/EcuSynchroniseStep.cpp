#include "ecu/transactions/EcuSynchroniseStep.h"

#include "ecu/transactions/EcuCalXfer.h"

namespace vellora {

EcuTransaction* makeSynchroniseTransaction(const Ecu* ecu, std::int32_t connectReason)
{
    if (ecu && ecu->synchroniseMaker)
        return ecu->synchroniseMaker(connectReason);
    return new EcuSynchronizeCal(connectReason);
}

} // namespace vellora
