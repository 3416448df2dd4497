#pragma once
// The names of the A2L problem codes, as reports and A2L::ReporterError print
// them: 0 "None", 1001 "Unexpected Symbol", ..., "Error" for any code that is
// not listed. Pure function.
#include <string>

namespace A2L {

const char* codeName(int code);

} // namespace A2L
