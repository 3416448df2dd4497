#pragma once
// The analysis services the math library provides (AnalysisServices.h): its
// math channel factory and the functions of its language (the formula
// compiler, the logger-expression printer, the built-in symbols and
// functions; no trace-settings reader), with the access prompt it is given
// (start-up gives the password dialog's). Start-up makes the record once and
// hands it to the log file model; tests take the shared one of the math
// test support (analysis/math/testsupport/AnalysisServicesForTests.h).
//
// Any thread; the record is complete when returned and read-only after.
#include "analysis/logdata/AnalysisServices.h"

namespace lumo {

AnalysisServicesPtr makeAnalysisServices(AccessPrompt accessPrompt = {});

} // namespace lumo
