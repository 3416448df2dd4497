#include "core/ports/CanDriverProbe.h"

#include "core/foundation/base/Logger.h"
#include "platform/kvaser/CanLib.h"
#include "platform/vector/XlDriver.h"

namespace korr {

CanDriverState probeCanDrivers()
{
    CanDriverState state;
    state.canLib = platform::kvaser::canLib() != nullptr;
    state.xlDriver = platform::vector::xlDriverOpen();
    logging::logInfo("CAN drivers: Kvaser CANlib ",
                     state.canLib ? "loaded and initialised" : "not available");
    logging::logInfo("CAN drivers: Vector XL driver ", state.xlDriver ? "open" : "not available");
    return state;
}

} // namespace korr
