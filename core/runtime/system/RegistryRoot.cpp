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

const RegistryRoot& RegistryRoot::classesRoot()
{
    static const RegistryRoot root(registry::HKEY_CLASSES_ROOT);
    return root;
}

const RegistryRoot& RegistryRoot::currentUser()
{
    static const RegistryRoot root(registry::HKEY_CURRENT_USER);
    return root;
}

const RegistryRoot& RegistryRoot::localMachine()
{
    static const RegistryRoot root(registry::HKEY_LOCAL_MACHINE);
    return root;
}

} // namespace korr
