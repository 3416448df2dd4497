#include "core/runtime/system/RegistryRoot.h"

#include "platform/errors/WinError.h"

namespace korr {

RegistryRoot::RegistryRoot(registry::Handle rootKey, const String& machineName)
    : rootKey_(rootKey), handle_(rootKey)
{
    if (machineName.empty() || rootKey == 0)
        return;
    // The store keeps this machine's keys only; there is no remote registry
    // service to connect to.
    throw RegistryException(
        String(translate("Failed to connect to the registry on machine: %1")).arg(machineName),
        platform::ERROR_NOT_SUPPORTED);
}

} // namespace korr
