#include "app/startup/EcuServicesSetup.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/definition/Vdf.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/services/PortOptions.h"
#include "ecu/xcp/DurazuFlashDll.h"

namespace txcore {

namespace {

// The import's messages are the loading's business, not the identity's:
// none of them stops the reading here.
class SilentReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report&) override {}
};

} // namespace

bool readA2lFileIdentities(const korr::String& path, vellora::EcuIdentityList& out)
{
    try {
        SilentReporter reporter;
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        const std::shared_ptr<vellora::Vdf> definition = vellora::importA2lFile(path, options);
        if (!definition || definition->identity().empty())
            return false;
        out.push_back(definition->identity());
        return true;
    } catch (const std::exception& e) {
        korr::logging::logError(korr::String(L"No ECU identity read from ") + path +
                                korr::String(L": ") + korr::String::fromUtf8(e.what()));
    } catch (...) {
        korr::logging::logError(korr::String(L"No ECU identity read from ") + path);
    }
    return false;
}

std::shared_ptr<vellora::EcuServices> makeEcuServices(const korr::ISettings& settings)
{
    auto services = std::make_shared<vellora::EcuServices>();
    services->identityFilterPadding = true;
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
    services->readA2lIdentities = readA2lFileIdentities;
    return services;
}

} // namespace txcore
