#pragma once
// The command line and the process roles it decides. There is no options
// parser: start-up walks the arguments twice. Argument 0 is the program and
// never an option. An option starts with a dash and its name is the rest,
// compared exactly ("-embedding" matches, "--embedding" and "-Embedding" do
// not). A slash starts an option only for the four names below written
// exactly ("/embedding"): every other argument that starts with a slash is
// an absolute path, and like any argument that is no option it is a file to
// open. An empty argument is neither.
//
// First pass (before the trace log): an argument beginning with "--helpgen"
// asks for help-generation mode. Second pass: "--pack-ecudef <src> <dst>"
// packs an ECU definition archive and ends the process (a missing path is
// "Invalid number of arguments"); "--help" and "--version" print the options
// or the version on standard output and end the process with 0 (the first
// of these three that the pass meets decides; nothing after it is looked
// at); "embedding" and "automated" mark a process started for automation
// clients (hidden, no splash); "unregister" and "regserver" (un)register the
// automation server and end, "unregister" winning when both are given.
//
// The passes are pure functions; runCommandLineRole carries out what a pass
// decided. Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellora {
struct EcuServices;
}

namespace txcore {

using Arguments = std::vector<korr::String>;

// The first pass: whether an argument after the program begins with
// "--helpgen".
bool helpGenRequested(const Arguments& arguments);

// What the second pass decided.
struct CommandLineRole
{
    enum class Action
    {
        Start,            // start-up goes on
        Pack,             // pack packSource into packDestination, then end
        InvalidArguments, // "--pack-ecudef" without two paths: end
        Register,         // register the automation server, then end
        Unregister,       // unregister it, then end
        Help,             // print the options, then end
        Version,          // print the version, then end
    };

    Action action = Action::Start;
    korr::String packSource;
    korr::String packDestination;
    bool embedding = false;
    bool automated = false;
    // The Info lines of the pass, in the order it met them.
    std::vector<std::string> logLines;
    // The arguments that are files, in their order (the main frame opens
    // them once it is shown).
    std::vector<korr::String> files;
    // The options the pass does not know, in their order: start-up goes on
    // without them, and says so on the error stream.
    std::vector<korr::String> unknownOptions;

    // Started by COM for an automation client.
    bool comStarted() const { return embedding || automated; }
    // An ordinary start with splash and visible main frame.
    bool interactive() const { return !comStarted(); }
};

// Whether an argument is an option: it starts with a dash, or it is a slash
// followed by exactly "embedding", "automated", "unregister" or "regserver".
bool isOptionArgument(const korr::String& argument);

// The second pass.
CommandLineRole parseCommandLine(const Arguments& arguments);

// What "--help" prints: a usage line and one line per option.
std::string helpText();
// What "--version" prints: the program's name and version and a line end.
std::string versionText();

// The roles that only print: for Help and Version writes their text to `out`
// and gives 0; nullopt for every other role. It needs neither the trace log
// nor the program's folders, so the program runs it before anything else.
std::optional<int> runPrintingRole(const CommandLineRole& role, std::ostream& out);

// Packs the definition source into a new archive at `destination`. Writes
// "Destination file already exists!" to `err` when something (a file, a
// folder, a link) is there, and the reason when packing fails. Returns the
// process exit code: 0 when the archive was built, 1 otherwise.
int packEcuDefinition(const korr::String& source, const korr::String& destination,
                      const vellora::EcuServices& services, std::ostream& err);

// The line the error stream gets for an option nobody knows, with its line
// end: Unknown option "-x" ignored (--help lists the options).
std::string unknownOptionText(const korr::String& option);

// Carries out the role: writes its Info lines to the trace log and a line
// for each unknown option to `err`, then runs a
// one-shot role (the printing ones as runPrintingRole). Returns the process's exit code when the
// process ends here, nullopt when start-up goes on. `services` is asked only for a packing run.
// There is no COM here: a registration run reports on `out` and `err` that
// the automation server cannot be registered, and exits 1.
std::optional<int>
runCommandLineRole(const CommandLineRole& role,
                   const std::function<std::shared_ptr<const vellora::EcuServices>()>& services,
                   std::ostream& out, std::ostream& err);

} // namespace txcore
