// Reads untrusted bytes as a calibration constant as a calibration file
// carries it: the first byte gives the length of the type text, which
// follows; the rest is the value. The value text must come out of any
// input, and the calibration must take the constant into its system
// constants under its name. Never a crash, a hang or a huge allocation.
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConstant.h"
#include "ecu/definition/Vdf.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto vdf = std::make_shared<vellora::Vdf>();
    if (size == 0)
        return 0;
    const std::size_t typeLength = std::min<std::size_t>(data[0], size - 1);
    const std::string type(reinterpret_cast<const char*>(data + 1), typeLength);
    const std::vector<std::uint8_t> value(data + 1 + typeLength, data + size);
    const vellora::CalibrationConstant constant(value, korr::String("FUZZ"), type);
    const korr::String text = constant.valueText();

    vellora::Calibration cal(vdf);
    cal.setConstants({constant});
    const auto stored = cal.systemConstant(korr::String("FUZZ"));
    if (!stored || *stored != text)
        std::abort();
    return 0;
}
