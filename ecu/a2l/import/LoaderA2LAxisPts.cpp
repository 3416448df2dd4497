// The A2L import of axis points objects and their axes.
#include "ecu/a2l/import/LoaderA2L.h"

namespace vellora {

EcuObject* LoaderA2L::importAxisPts(const A2L::AXIS_PTS& object)
{
    (void)object;
    return nullptr;
}

} // namespace vellora
