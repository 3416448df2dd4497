#include "app/simulator/RawLogWriter.h"

namespace txcore {

std::vector<std::uint8_t> SimLogChannel::takeSample()
{
    return {};
}

std::optional<RawLogInput> collectRawLogInput(vellora::ICalibration&)
{
    return std::nullopt;
}

CreateRawLogResult writeRawLogFiles(RawLogInput, std::uint32_t, const TempPathFn&)
{
    CreateRawLogResult result;
    result.error = "ECU does not support internal logging";
    return result;
}

CreateRawLogResult writeRawLog(vellora::ICalibration& calibration, std::uint32_t duration)
{
    auto input = collectRawLogInput(calibration);
    if (!input)
    {
        CreateRawLogResult result;
        result.error = "ECU does not support internal logging";
        return result;
    }
    return writeRawLogFiles(std::move(*input), duration, {});
}

} // namespace txcore
