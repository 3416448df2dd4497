#pragma once
// Splitting a command line into the arguments of a program.
//
// Command lines are written for the conventions of the C runtime that
// programs use to read their own command line, so a line keeps its meaning
// when it is split here and the arguments are handed to a program directly,
// without any shell:
//   - arguments are separated by spaces and tabs;
//   - the first argument (the program) ends at the first space or tab outside
//     double quotes; its quotes are removed and its backslashes kept;
//   - in the other arguments, 2n backslashes before a double quote give n
//     backslashes and the quote opens or closes a quoted part; 2n+1
//     backslashes before a quote give n backslashes and a literal quote;
//     backslashes not followed by a quote are kept as they are;
//   - inside a quoted part two double quotes give one literal quote and the
//     part goes on;
//   - "" gives an empty argument.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

// The arguments of a command line; empty when it holds only blanks.
std::vector<String> splitCommandLine(const String& commandLine);

} // namespace korr
