// The workbench's entry point. "--help" and "--version" print and end before
// anything else; a one-shot role (packing, registration) runs the
// display-free steps with the GUI library's base alone and ends with its
// exit code; every other start creates the application object through the
// GUI library's entry.
#include "app/startup/App.h"
#include "app/startup/CommandLine.h"
#include "app/startup/TraceLog.h"
#include "core/foundation/base/Logger.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>

namespace {

wxAppConsole* createApp()
{
    return new txcore::App;
}

int runOneShotRole(int argc, char** argv, const std::vector<korr::String>& arguments)
{
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) {
        std::fprintf(stderr, "txv4: failed to initialise wxWidgets\n");
        return 1;
    }
    try {
        const std::optional<int> exitCode = txcore::App::runEarlyStartup(arguments);
        korr::logging::removeWxLogTarget();
        return exitCode.value_or(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "txv4: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<korr::String> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    using Action = txcore::CommandLineRole::Action;
    const txcore::CommandLineRole role = txcore::parseCommandLine(arguments);
    // "--help" and "--version" leave no trace log and make no folder.
    if (const std::optional<int> exitCode = txcore::runPrintingRole(role, std::cout))
        return *exitCode;
    if (role.action != Action::Start)
        return runOneShotRole(argc, argv, arguments);
    wxApp::SetInitializerFunction(createApp);
    const int result = wxEntry(argc, argv);
    korr::logging::flushLog();
    if (const std::optional<int> exitCode = txcore::App::earlyExitCode())
        return *exitCode;
    return result;
}
