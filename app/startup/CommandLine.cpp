#include "app/startup/CommandLine.h"

#include "app/automation/server/ComServerRegistration.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "ecu/install/EcuDefArchive.h"

#include <exception>
#include <filesystem>
#include <ostream>

namespace txcore {
namespace {

// The names an option written with a slash may have. On this system a
// slash starts every absolute path, so any other argument that starts with
// one is a file.
const char* const kSlashOptions[] = {"embedding", "automated", "unregister", "regserver"};

// The option name of an argument: the text after its dash or slash; empty
// when it is no option.
korr::String optionName(const korr::String& argument)
{
    if (!isOptionArgument(argument))
        return korr::String();
    return korr::String(argument.toStdWString().substr(1));
}

// The automation server's procedures, on the user's own registry store:
// the exit code is 0 when the last step succeeded, else 1 (a result code's
// low byte may be 0).
int registerServer(std::ostream& out, std::ostream& err)
{
    return korr::failed(korr::comRegserver(korr::comModulePath(), out, err)) ? 1 : 0;
}

int unregisterServer(std::ostream& out, std::ostream& err)
{
    return korr::failed(korr::comUnregserver(korr::comModulePath(), out, err)) ? 1 : 0;
}

} // namespace

bool isOptionArgument(const korr::String& argument)
{
    const std::wstring text = argument.toStdWString();
    if (text.empty())
        return false;
    if (text[0] == L'-')
        return true;
    if (text[0] != L'/')
        return false;
    for (const char* name : kSlashOptions)
        if (korr::String(text.substr(1)) == name)
            return true;
    return false;
}

bool helpGenRequested(const Arguments& arguments)
{
    bool helpGen = false;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith("--helpgen"))
            helpGen = true;
    return helpGen;
}

CommandLineRole parseCommandLine(const Arguments& arguments)
{
    CommandLineRole role;
    bool regserver = false;
    bool unregister = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const korr::String& argument = arguments[i];
        if (argument.startsWith("--pack-ecudef")) {
            if (i + 2 < arguments.size()) {
                role.action = CommandLineRole::Action::Pack;
                role.packSource = arguments[i + 1];
                role.packDestination = arguments[i + 2];
            } else {
                role.action = CommandLineRole::Action::InvalidArguments;
            }
            // No later argument is looked at.
            return role;
        }
        if (argument == "--help" || argument == "--version") {
            role.action = argument == "--help" ? CommandLineRole::Action::Help
                                               : CommandLineRole::Action::Version;
            return role;
        }
        if (argument.empty())
            continue;
        const korr::String name = optionName(argument);
        if (name.empty()) {
            role.files.push_back(argument);
            continue;
        }
        if (name == "embedding") {
            role.logLines.push_back("COM Embedding");
            role.embedding = true;
        } else if (name == "automated") {
            role.logLines.push_back("COM Automated");
            role.automated = true;
        } else if (name == "unregister") {
            unregister = true;
        } else if (name == "regserver") {
            regserver = true;
        } else if (!argument.startsWith("--helpgen")) {
            // The first pass's option is known; nothing else is.
            role.unknownOptions.push_back(argument);
        }
    }
    if (unregister) {
        role.logLines.push_back("COM Unregister");
        role.action = CommandLineRole::Action::Unregister;
    } else if (regserver) {
        role.logLines.push_back("COM Regserver");
        role.action = CommandLineRole::Action::Register;
    }
    return role;
}

std::string helpText()
{
    return "Usage: txv4 [option...] [file...]\n"
           "Starts the workbench and opens the files given (absolute paths included).\n"
           "\n"
           "Options:\n"
           "  --help                    print these options and exit\n"
           "  --version                 print the version and exit\n"
           "  --pack-ecudef SOURCE DESTINATION\n"
           "                            pack the ECU definition SOURCE into the new archive\n"
           "                            DESTINATION and exit\n"
           "  -embedding, /embedding    start hidden for an embedding automation client\n"
           "  -automated, /automated    start hidden for an automation client\n"
           "  -regserver, /regserver    register the automation server and exit\n"
           "  -unregister, /unregister  unregister the automation server and exit\n"
           "  --helpgen                 help-generation mode: fixed values for screenshots\n";
}

std::string versionText()
{
    return korr::String(korr::appName).toStdString() + " " +
           korr::String(korr::appVersion).toStdString() + "\n";
}

std::optional<int> runPrintingRole(const CommandLineRole& role, std::ostream& out)
{
    if (role.action == CommandLineRole::Action::Help)
        out << helpText() << std::flush;
    else if (role.action == CommandLineRole::Action::Version)
        out << versionText() << std::flush;
    else
        return std::nullopt;
    return 0;
}

int packEcuDefinition(const korr::String& source, const korr::String& destination,
                      const vellora::EcuServices& services, std::ostream& err)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status: a link, even a dangling one, is something that exists.
    if (fs::symlink_status(destination.toStdWString(), ec).type() != fs::file_type::not_found) {
        err << "Destination file already exists!" << std::endl;
        return 1;
    }
    try {
        vellora::packDefinitionArchive(source, destination, services);
    } catch (const korr::Exception& e) {
        err << e.message().toStdString() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << std::endl;
        return 1;
    }
    return 0;
}

std::string unknownOptionText(const korr::String& option)
{
    return "Unknown option \"" + option.toStdString() + "\" ignored (--help lists the options)\n";
}

std::optional<int>
runCommandLineRole(const CommandLineRole& role,
                   const std::function<std::shared_ptr<const vellora::EcuServices>()>& services,
                   std::ostream& out, std::ostream& err)
{
    for (const std::string& line : role.logLines)
        korr::logging::logInfo(line);
    for (const korr::String& option : role.unknownOptions) {
        korr::logging::logWarning("Command line: unknown option ignored: ", option);
        err << unknownOptionText(option) << std::flush;
    }
    switch (role.action) {
    case CommandLineRole::Action::Start:
        return std::nullopt;
    case CommandLineRole::Action::InvalidArguments:
        err << "Invalid number of arguments" << std::endl;
        return 1;
    case CommandLineRole::Action::Pack:
        return packEcuDefinition(role.packSource, role.packDestination, *services(), err);
    case CommandLineRole::Action::Register:
        // Nothing here needs administrator rights: no elevated relaunch.
        korr::logging::logInfo("Regserver runs without administrator priviledges: no relaunch");
        return registerServer(out, err);
    case CommandLineRole::Action::Unregister:
        korr::logging::logInfo("Unregister runs without administrator priviledges: no relaunch");
        return unregisterServer(out, err);
    case CommandLineRole::Action::Help:
    case CommandLineRole::Action::Version:
        return runPrintingRole(role, out);
    }
    return std::nullopt;
}

} // namespace txcore
