#pragma once
// The names of the A2L message codes, as reports and A2L::ReporterError print
// them: 0 "None", 1001 "Unexpected Symbol", 3003 "Attemped to access null Ptr
// field", ..., "Error" for any code that is not listed. Codes 1 to 3999 are
// errors, 4000 and above warnings, 0 no problem. Pure functions.
#include <string>

namespace A2L {

const char* codeName(int code);
inline const char* messageCodeName(int code)
{
    return codeName(code);
}

} // namespace A2L
