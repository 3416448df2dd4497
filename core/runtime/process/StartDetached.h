#pragma once
// Starting a program that runs on its own.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

// Starts arguments[0] with the other arguments, each passed as it is: no
// shell reads them, so a file name can never become a command. A program name
// without a folder is looked up on PATH. Raises korr::WinApiException
// "CreateProcess" with the system's error when it cannot be started.
void startDetached(const std::vector<String>& arguments);

// The same for a command line, split into arguments as CommandLine.h says.
void startDetached(const String& commandLine);

} // namespace korr
