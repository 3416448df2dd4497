#include "core/runtime/process/StartDetached.h"

#include "core/runtime/process/CommandLine.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/shell/Launch.h"

namespace korr {

void startDetached(const std::vector<String>& arguments)
{
    std::vector<std::string> argv;
    argv.reserve(arguments.size());
    for (const String& a : arguments)
        argv.push_back(a.toUtf8());
    if (!platform::launchDetached(argv))
        throw WinApiException(String("CreateProcess"), platform::lastError());
}

void startDetached(const String& commandLine)
{
    startDetached(splitCommandLine(commandLine));
}

} // namespace korr
