#pragma once
// Two small text functions of the ECU transactions: the size of a transfer
// in bytes as people read it, and the order of co-processor version texts
// that the firmware transactions compare. Any thread.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NumberText.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace vellora {

// Raised for a co-processor version text that is not two digits, one
// character and two digits.
class VersionParseException : public korr::Exception
{
public:
    VersionParseException() : korr::Exception(korr::translate("Invalid version string")) {}
};

// The size of a transfer in bytes as people read it (core's form).
using korr::byteSizeText;

// Whether co-processor version `a` is not lower than `b`. A version text
// has exactly 5 characters: two decimal digits (major), one character of
// any kind, two decimal digits (minor), as in "02S12". Majors compare
// first, then minors; the middle character is not compared. Another text
// raises VersionParseException.
bool coProVersionNotLower(const korr::String& a, const korr::String& b);

} // namespace vellora
