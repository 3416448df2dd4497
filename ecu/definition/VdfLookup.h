#pragma once
// The lookup of installed ECU definitions: a function start-up provides to
// the objects that look definitions up, called on the main thread.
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

// The installed definition for the identities, or null without a match.
// May raise EcuInstallationInProgress.
using DefinitionLookup = std::function<std::shared_ptr<Vdf>(const EcuIdentityList& identities)>;

} // namespace vellora
