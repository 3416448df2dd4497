#pragma once
// Reporting an exception that a caller catches and does not pass on, such as a
// property setter's failure: the user should see its text, but the program
// goes on.
//
// The GUI application installs a reporter that shows the text in a message
// box while its main loop runs (and logs it otherwise). Until one is
// installed, and in programs without a GUI, the text goes to the trace log.
#include "core/foundation/base/String.h"

#include <exception>
#include <functional>

namespace korr::ui {

// Gets the exception's text (its UTF-8 what() as a String).
using ExceptionReporter = std::function<void(const String& text)>;

// Hands the text of `e` to the installed reporter, or logs it at level Error.
// Never throws: a reporter that throws is logged instead.
void reportException(const std::exception& e);

// Installs a reporter (an empty one restores the trace log) and returns the
// previous one. Main thread only.
ExceptionReporter setExceptionReporter(ExceptionReporter reporter);

} // namespace korr::ui
