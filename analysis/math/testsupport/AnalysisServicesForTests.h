#pragma once
// The real analysis services record (makeAnalysisServices: the math library's
// channel factory and language functions), made once and shared by every
// test, benchmark and fuzz target of a program that asks, so that none
// repeats its making. The record is read-only: any thread may use it.
#include "analysis/logdata/AnalysisServices.h"

namespace lumo::test {

const AnalysisServicesPtr& analysisServices();

} // namespace lumo::test
