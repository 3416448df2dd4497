#pragma once
// vellora::IspRequest: what a firmware programming run is handed when it
// does not start from the user's choice of a file (a package upgrade, for
// one): the firmware image, the main processor's image when the unit needs
// one, the calibration to program afterwards, the passwords to try on the
// unit, and whether the calibration is converted, the unit erased first and
// the ECU information always verified. The passwords stay in memory: nothing
// that carries a request writes them anywhere.
#include "core/foundation/base/String.h"

#include <vector>

namespace vellora {

struct IspRequest
{
    korr::String firmwarePath;
    korr::String mainProcessorFirmwarePath;
    korr::String calibrationPath;
    std::vector<korr::String> passwords;
    bool convertCalibration = false;
    bool erase = false;
    bool forceVerify = false;
};

} // namespace vellora
