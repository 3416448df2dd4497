#include "analysis/logger/LogProcessor.h"

namespace vellora {

void LogProcessor::readFrames(korr::TStream&)
{
}

} // namespace vellora
