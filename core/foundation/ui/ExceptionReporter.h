#pragma once
// Reporting an exception that a caller catches and does not pass on, such as a
// property setter's failure: the user should see its text, but the program
// goes on.
//
// A reporter installed through ExceptionReporterHook (a guard held while it
// should report; tests install their own) gets the text. Without one, and in
// programs without a GUI, the text goes to the trace log.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

#include <exception>
#include <functional>

namespace korr::ui {

// Gets the exception's text (its UTF-8 what() as a String). Main thread only.
struct ExceptionReporterTag;
using ExceptionReporterHook = GlobalHook<ExceptionReporterTag, void(const String& text)>;
using ExceptionReporter = ExceptionReporterHook::Value;

// Hands the text of `e` to the installed reporter, or logs it at level Error.
// Never throws: a reporter that throws is logged instead.
void reportException(const std::exception& e);

} // namespace korr::ui
