#include "ecu/transactions/EcuSynchroniseStep.h"

#include "ecu/transactions/EcuCalXfer.h"

#include <utility>

namespace vellora {

namespace {
SynchroniseMaker& installedMaker()
{
    static SynchroniseMaker maker;
    return maker;
}
} // namespace

EcuTransaction* makeSynchroniseTransaction(std::int32_t connectReason)
{
    const SynchroniseMaker& maker = installedMaker();
    return maker ? maker(connectReason) : new EcuSynchronizeCal(connectReason);
}

SynchroniseMaker setSynchroniseMaker(SynchroniseMaker maker)
{
    return std::exchange(installedMaker(), std::move(maker));
}

} // namespace vellora
