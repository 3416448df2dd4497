#include "ecu/definition/VdfLookup.h"

namespace vellora {
namespace {

VdfLookupHook& installedHook()
{
    static VdfLookupHook hook;
    return hook;
}

} // namespace

void setVdfLookupHook(VdfLookupHook hook)
{
    installedHook() = std::move(hook);
}

bool hasVdfLookupHook()
{
    return static_cast<bool>(installedHook());
}

std::shared_ptr<Vdf> findInstalledDefinition(const EcuIdentityList& identities)
{
    const VdfLookupHook& hook = installedHook();
    if (!hook)
        return nullptr;
    return hook(identities);
}

std::shared_ptr<Vdf> loadVdfForIdentity(const EcuIdentity& identity)
{
    return findInstalledDefinition(EcuIdentityList{identity});
}

} // namespace vellora
