#include "analysis/logger/LogProcessor.h"

namespace vellora {

void LogProcessor::readLogAndSetup(korr::TStream&)
{
    throw korr::Exception(korr::String("readLogAndSetup: not built yet"));
}

void LogProcessor::readSetupLog(korr::TStream&, std::uint64_t, std::uint64_t)
{
    throw korr::Exception(korr::String("readSetupLog: not built yet"));
}

} // namespace vellora
