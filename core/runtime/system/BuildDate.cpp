#include "core/runtime/system/BuildDate.h"

// Written by the build into its own tree.
#include "BuildDateStamp.h"

namespace korr {

const char* programBuildDateTime()
{
    return KORR_BUILD_DATE_TIME;
}

} // namespace korr
