#include "analysis/logger/LogProcessor.h"

namespace vellora {

void LogProcessor::resample()
{
    throw korr::Exception(korr::String("resample: not built yet"));
}

std::uint8_t LogProcessor::rateCodeForPeriod(double)
{
    return 0;
}

std::uint32_t LogProcessor::periodOfRateCode(std::uint8_t)
{
    return 1;
}

} // namespace vellora
