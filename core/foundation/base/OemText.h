#pragma once
// Text for and from the console. The console of this system speaks UTF-8,
// so the OEM code page of console programs is UTF-8 here; invalid sequences
// read as U+FFFD.
#include "core/foundation/base/String.h"

#include <string>

namespace korr {

// A null pointer gives the empty text.
String fromOem(const char* text);
String fromOem(const std::string& text);
std::string toOem(const String& text);

} // namespace korr
