#pragma once
// The layouts installed with the definitions, in the machine data folder's
// "tabs" folder.
#include "core/foundation/base/String.h"

namespace vellora {
class EcuIdentity;
}

namespace txcore {

// The installed default layout of the identity's ECU in the "tabs/default"
// folder of the machine data folder (`folder` when given): the file named
// after the ECU name and version ("NAME.VERSION.qxt") when it exists, else
// the one named after the version alone, else "default.qxt". The file may
// not exist. Any thread.
korr::String installedDefaultLayoutPath(const vellora::EcuIdentity& identity,
                                        const korr::String& folder = korr::String());

} // namespace txcore
