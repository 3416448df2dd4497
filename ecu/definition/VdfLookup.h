#pragma once
// The process-wide lookup of installed ECU definitions. The application
// installs it at start-up; until then every lookup answers none. The hook
// is installed and called on the main thread.
#include "core/foundation/base/Exception.h"
#include "ecu/definition/EcuIdentity.h"

#include <functional>
#include <memory>

namespace vellora {

class Vdf;

// Raised by a definition lookup while an installation of definitions is
// under way; the caller may ask again later.
class EcuInstallationInProgress : public korr::Exception
{
public:
    EcuInstallationInProgress()
        : korr::Exception(korr::translate("Another ECU Install is currently in progress"))
    {}
};

using VdfLookupHook = std::function<std::shared_ptr<Vdf>(const EcuIdentityList& identities)>;

// Installs the hook (an empty function removes it).
void setVdfLookupHook(VdfLookupHook hook);
bool hasVdfLookupHook();
// The installed definition for the identities, or null without a hook or
// without a match. The hook's exceptions pass through.
std::shared_ptr<Vdf> findInstalledDefinition(const EcuIdentityList& identities);
std::shared_ptr<Vdf> loadVdfForIdentity(const EcuIdentity& identity);

} // namespace vellora
