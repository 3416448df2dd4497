#include "ecu/services/EcuServices.h"

namespace vellora {

const std::shared_ptr<const EcuServices>& EcuServices::defaults()
{
    static const std::shared_ptr<const EcuServices> record = std::make_shared<const EcuServices>();
    return record;
}

std::shared_ptr<Vdf> findInstalledDefinition(const EcuServices& services,
                                             const EcuIdentityList& identities)
{
    return services.findDefinition ? services.findDefinition(identities) : nullptr;
}

std::shared_ptr<Vdf> loadVdfForIdentity(const EcuServices& services, const EcuIdentity& identity)
{
    return findInstalledDefinition(services, EcuIdentityList{identity});
}

void setVdfLookupHook(EcuServices& services, DefinitionLookup hook)
{
    services.findDefinition = std::move(hook);
}

} // namespace vellora
