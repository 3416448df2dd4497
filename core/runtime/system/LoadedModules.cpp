/*
 * Writes a heading and then each module path to the global logger, and skips gathering the paths
 * without one.
 */
#include "core/runtime/system/LoadedModules.h"

#include "core/foundation/base/Logger.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <string>

namespace korr {

void logLoadedModules()
{
    if (!logging::globalLogger())
        return;
    logging::logInfo("Listing currently loaded modules...");
    for (const std::string& path : platform::loadedModulePaths())
        logging::logInfo(path);
}

} // namespace korr
