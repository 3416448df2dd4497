#include "app/startup/CommandLine.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "ecu/install/EcuDefArchive.h"

#include <exception>
#include <filesystem>
#include <ostream>

namespace korr::startup {
namespace {

// The option name of an argument: the text after its dash or slash; empty
// when it is no option.
String optionName(const String& argument)
{
    const std::wstring text = argument.toStdWString();
    if (text.empty() || (text[0] != L'-' && text[0] != L'/'))
        return String();
    return String(text.substr(1));
}

// Registration of the automation server. There is no system-wide COM
// registry on this platform, so both directions report the failure and why,
// the way the registration functions report theirs.
int registerServer(std::ostream& out, std::ostream& err)
{
    out << "Registering COM server..." << std::endl;
    err << "ComRegisterServer failed!" << std::endl
        << "There is no COM class registry on this system: the automation server is started "
           "by its clients directly."
        << std::endl;
    return 1;
}

int unregisterServer(std::ostream& out, std::ostream& err)
{
    out << "Unregistering COM server..." << std::endl;
    err << "ComUnregisterServer failed!" << std::endl
        << "There is no COM class registry on this system: nothing was registered." << std::endl;
    return 1;
}

} // namespace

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
        const String& argument = arguments[i];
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
        const String name = optionName(argument);
        if (name.empty())
            continue;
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

int packEcuDefinition(const String& source, const String& destination,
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
    } catch (const Exception& e) {
        err << e.message().toStdString() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        err << e.what() << std::endl;
        return 1;
    }
    return 0;
}

std::optional<int>
runCommandLineRole(const CommandLineRole& role,
                   const std::function<std::shared_ptr<const vellora::EcuServices>()>& services,
                   std::ostream& out, std::ostream& err)
{
    for (const std::string& line : role.logLines)
        logging::logInfo(line);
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
        logging::logInfo("Regserver runs without administrator priviledges: no relaunch");
        return registerServer(out, err);
    case CommandLineRole::Action::Unregister:
        logging::logInfo("Unregister runs without administrator priviledges: no relaunch");
        return unregisterServer(out, err);
    }
    return std::nullopt;
}

} // namespace korr::startup
