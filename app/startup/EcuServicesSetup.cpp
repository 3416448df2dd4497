#include "app/startup/EcuServicesSetup.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/services/PortOptions.h"
#include "ecu/xcp/DurazuFlashDll.h"

namespace korr::startup {

std::shared_ptr<vellora::EcuServices> makeEcuServices(const ISettings& settings)
{
    auto services = std::make_shared<vellora::EcuServices>();
    services->identityFilterPadding = true;
    vellora::applyCommsSwitches(settings, services->portOptions);
    vellora::EngineHistoryLog::applyKeySetting(settings, *services);
    // A key setting that is not 64 hexadecimal digits is logged and leaves
    // the built-in key.
    vellora::EcuDefArchive::applyKeySetting(settings, *services);
    vellora::DurazuFlashDll::applyFolderSetting(settings, *services);
    return services;
}

} // namespace korr::startup
