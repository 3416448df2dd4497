// The workbench's entry point.
#include "app/help/HelpResources.h"
#include "app/installation/DefinitionLookupHook.h"
#include "app/installation/EcuFileType.h"
#include "app/installation/windows/InstallEcuSearchFlow.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "app/startup/CommandLine.h"
#include "app/startup/CrashHandler.h"
#include "app/startup/EcuServicesSetup.h"
#include "app/startup/TraceLog.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <wx/init.h>

namespace {

korr::startup::Arguments argumentsOf(int argc, char** argv)
{
    korr::startup::Arguments arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

// The second pass over the arguments: the one-shot roles (packing,
// registration) end the process here with their exit code.
std::optional<int> runOneShotRole(const korr::startup::Arguments& arguments,
                                  const korr::Settings& settings)
{
    const korr::startup::CommandLineRole role = korr::startup::parseCommandLine(arguments);
    return korr::startup::runCommandLineRole(
        role, [&] { return korr::startup::makeEcuServices(settings); }, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) {
        std::fprintf(stderr, "txv4: failed to initialise wxWidgets\n");
        return 1;
    }
    // The crash handler comes first and keeps the trace log for its reports.
    if (!korr::startup::checkCrashReporterVersion() || !korr::startup::installCrashReporter()) {
        std::fprintf(stderr, "txv4: the crash handler could not be installed\n");
        return 1;
    }
    const korr::startup::Arguments arguments = argumentsOf(argc, argv);
    // Help-generation mode keeps the user's own folders here: there is no
    // neutral user to switch to.
    [[maybe_unused]] const bool helpGenMode = korr::startup::helpGenRequested(arguments);
    try {
        korr::logging::setUpTraceLog();
        korr::startup::addCrashReportLogFile(korr::logging::traceLogPath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "txv4: %s\n", e.what());
        return 1;
    }
    // The program loads no user settings yet, so every entry has its
    // setting's default.
    const korr::Settings noUserSettings;
    if (const std::optional<int> exitCode = runOneShotRole(arguments, noUserSettings)) {
        korr::logging::flushLog();
        return *exitCode;
    }
    try {
        korr::ResourceRegistry resources;
        resources.fill();
        korr::loadHelpResources(resources, korr::applicationFolder());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "txv4: %s\n", e.what());
        return 1;
    }
    // What start-up provides to the ECU side.
    const std::shared_ptr<vellora::EcuServices> services =
        korr::startup::makeEcuServices(noUserSettings);
    // Every request for the definition of an ECU identity goes through the
    // installation flow on the main thread, with the top window as parent.
    // The installation's file dialogs offer the archives the ECU side reads.
    txcore::setArchiveExtension(services->definitionArchiveExtension);
    txcore::WxInstallPrompts installPrompts(nullptr);
    txcore::installDefinitionSearchRunner();
    txcore::installInstalledEcuPickerRunner();
    txcore::DefinitionLookupHook definitionLookup([&] {
        return txcore::LocalEcuLoadPolicy::make(
            installPrompts, noUserSettings, txcore::LocalEcuLoadPolicy::defaultTemporaryFolder());
    });
    txcore::installDefinitionLookup(*services, definitionLookup);
    const std::shared_ptr<const vellora::EcuServices> ecuServices = services;
    korr::logging::logInfo("App::OnExit");
    // No thread waits on a main thread that no longer serves requests.
    definitionLookup.shutDown();
    korr::logging::removeWxLogTarget();
    korr::logging::flushLog();
    std::printf("txv4: trace log written to %s\n",
                korr::logging::traceLogPath().toStdString().c_str());
    return 0;
}
