// The program's own arguments (anything a shortcut or a script passes): the
// two passes never fail, a packing run names two of the given arguments, and
// the roles agree with the flags.
#include "app/startup/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Arguments are separated by NUL bytes; argument 0 is the program.
    txcore::Arguments arguments{korr::String("txv4")};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.emplace_back(current);

    txcore::helpGenRequested(arguments);
    const txcore::CommandLineRole role = txcore::parseCommandLine(arguments);
    using Action = txcore::CommandLineRole::Action;
    if (role.action == Action::Pack) {
        bool found = false;
        for (std::size_t i = 1; i + 2 < arguments.size() && !found; ++i)
            found = arguments[i + 1] == role.packSource && arguments[i + 2] == role.packDestination;
        if (!found)
            std::abort();
    }
    if (role.interactive() == role.comStarted())
        std::abort();
    if (role.logLines.size() > arguments.size() + 1)
        std::abort();
    return 0;
}
