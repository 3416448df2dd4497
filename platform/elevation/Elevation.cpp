#include "platform/elevation/Elevation.h"

#include <unistd.h>

namespace korr::platform {

bool isProcessElevated()
{
    return ::geteuid() == 0;
}

} // namespace korr::platform
