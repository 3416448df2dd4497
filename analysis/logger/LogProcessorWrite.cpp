#include "analysis/logger/LogProcessor.h"

namespace vellora {

void LogProcessor::write(const korr::String&)
{
    throw korr::Exception(korr::String("write: not built yet"));
}

} // namespace vellora
