#pragma once
// Text to number conversions beyond the String members toInt .. toDouble.
#include "core/foundation/base/String.h"

namespace korr {

// "true", "t", "yes", "y" and "false", "f", "no", "n" in any case and with
// surrounding white space; otherwise "0" or "1", or a decimal integer (non-zero
// is true). With `ok` it reports through it and returns false on failure;
// without it a failure raises korr::BadStringConversion.
bool parseBool(const String& text, bool* ok = nullptr);

} // namespace korr
