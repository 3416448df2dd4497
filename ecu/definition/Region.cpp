#include "ecu/definition/Region.h"

namespace vellora {

bool Region::isCalibrationData() const
{
    return present_ && ((kind_ >= 0 && kind_ <= 4) || kind_ == 6 || kind_ == 7);
}

} // namespace vellora
