#include "app/startup/EcuServicesSetup.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/services/PortOptions.h"
#include "ecu/xcp/DurazuFlashDll.h"

namespace txcore {

std::shared_ptr<vellora::EcuServices> makeEcuServices(const korr::ISettings& settings)
{
    auto services = std::make_shared<vellora::EcuServices>();
    services->identityFilterPadding = true;
    // The install search tells an A2L file by the identity its import
    // would give it.
    services->readA2lIdentities = vellora::readA2lFileIdentities;
    // A key setting that is not 64 hexadecimal digits is logged and leaves
    // the built-in key.
    korr::logging::logInfo("Startup: EcuDefArchive::applyKeySetting");
    vellora::EcuDefArchive::applyKeySetting(settings, *services);
    korr::logging::logInfo("Startup: EngineHistoryLog::applyKeySetting");
    vellora::EngineHistoryLog::applyKeySetting(settings, *services);
    korr::logging::logInfo("Startup: DurazuFlashDll::applyFolderSetting");
    vellora::DurazuFlashDll::applyFolderSetting(settings, *services);
    korr::logging::logInfo("Startup: applyCommsSwitches");
    vellora::applyCommsSwitches(settings, services->portOptions);
    return services;
}

} // namespace txcore
