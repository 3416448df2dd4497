// The A2L import of characteristics with their record layouts and axes.
#include "ecu/a2l/import/LoaderA2L.h"

namespace vellora {

EcuObject* LoaderA2L::importCharacteristic(const A2L::CHARACTERISTIC& object)
{
    (void)object;
    return nullptr;
}

} // namespace vellora
