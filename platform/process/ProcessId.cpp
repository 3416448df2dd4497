/*
 * Gives getpid's answer as an unsigned 32-bit number.
 */
#include "platform/process/ProcessId.h"

#include <unistd.h>

namespace korr::platform {

std::uint32_t currentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

} // namespace korr::platform
