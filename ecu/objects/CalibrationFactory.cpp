/*
 * Holds the one calibration factory of the process behind a mutex, to be set at start-up and
 * called from then on.
 */
#include "ecu/objects/CalibrationFactory.h"

#include <mutex>

namespace vellora {
namespace {

std::mutex& factoryLock()
{
    static std::mutex lock;
    return lock;
}

CalibrationFactory& factoryFunction()
{
    static CalibrationFactory factory;
    return factory;
}

} // namespace

void setCalibrationFactory(CalibrationFactory factory)
{
    std::lock_guard guard(factoryLock());
    factoryFunction() = std::move(factory);
}

std::shared_ptr<ICalibration> createCalibration(const std::shared_ptr<Vdf>& vdf)
{
    // Copied under the lock but called outside it, so a factory that itself uses these functions
    // does not deadlock.
    CalibrationFactory factory;
    {
        std::lock_guard guard(factoryLock());
        factory = factoryFunction();
    }
    return factory && vdf ? factory(vdf) : nullptr;
}

} // namespace vellora
