#pragma once
// The editor registered for ECU definition files: the default value of
// "Vdf File\shell\edit\command" below the classes root.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

// Reads the registered edit command now; empty when the key, its default
// value or a text in it is missing, or when the registry refuses. Raises
// nothing.
String readVdfEditCommand();

// The edit command read once per run (on first use, from any thread).
String vdfEditCommand();
// Forgets the command read, so that the next use reads it again (tests).
void resetVdfEditCommand();
// Whether an edit command is registered.
bool hasVdfEditor();

// The program and arguments of `command` for `path`: the command text is
// formatted with the path as its first argument (the lowest placeholder,
// normally "%1"), split as a command line, and the path is always exactly
// the text it replaced, never split and never read by a shell. Empty for an
// empty command.
std::vector<String> vdfEditArguments(const String& command, const String& path);

// Starts the registered editor for `path` without waiting for it; does
// nothing when none is registered. Raises korr::WinApiException when the
// editor cannot be started.
void editVdf(const String& path);

} // namespace korr
