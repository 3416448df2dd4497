#pragma once
// The layouts installed with the definitions, in the machine data folder's
// "tabs" folder.
#include "core/foundation/base/String.h"

namespace vellora {
class EcuIdentity;
}

namespace txcore {

// The installed default layout of the identity's ECU in the "tabs/default"
// folder of the machine data folder (`folder` when given; the machine one is
// made when missing): the first that exists of "default.NAMEVERSION.qxt" and
// "defaultVERSION.qxt" (the version trimmed), then "NAME.VERSION.qxt" and
// "VERSION.qxt" of older installations, else "default.qxt", which may not
// exist. Any thread.
korr::String installedDefaultLayoutPath(const vellora::EcuIdentity& identity,
                                        const korr::String& folder = korr::String());

} // namespace txcore
