#pragma once
// korr::RegistryRoot: the root object below which registry keys are opened:
// a predefined root key on a machine. The local machine (an empty machine
// name) is the only one this platform's store has: a machine name raises
// RegistryException "Failed to connect to the registry on machine: %1" with
// the error code of an unsupported request. A null root key with a machine
// name does nothing more, as a local one.
#include "core/foundation/base/String.h"
#include "core/runtime/system/RegistryKey.h"

#include <cstdint>

namespace korr {

class RegistryRoot
{
public:
    explicit RegistryRoot(registry::Handle rootKey, const String& machineName = String());

    // The process-wide roots of the local machine that readers and writers
    // of registry values open their keys below; each is made on its first
    // use (safe from any thread) and lives until exit.
    static const RegistryRoot& classesRoot();
    static const RegistryRoot& currentUser();
    static const RegistryRoot& localMachine();

    registry::Handle rootKey() const { return rootKey_; }
    // The handle keys open below; the root key itself on the local machine.
    registry::Handle handle() const { return handle_; }
    // KEY_READ | KEY_WRITE.
    std::uint32_t access() const { return access_; }

private:
    registry::Handle rootKey_;
    registry::Handle handle_;
    std::uint32_t access_ = registry::KEY_READ | registry::KEY_WRITE;
};

} // namespace korr
