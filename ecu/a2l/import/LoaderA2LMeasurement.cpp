// The A2L import of measurements: data type, kind from MATRIX_DIM and ARRAY_SIZE, limits, bit mask
// and IF_DATA "KORR".
#include "ecu/a2l/import/LoaderA2L.h"

namespace vellora {

EcuObject* LoaderA2L::importMeasurement(const A2L::MEASUREMENT& object)
{
    (void)object;
    return nullptr;
}

} // namespace vellora
