#pragma once
// Two small text functions of the ECU transactions: the size of a transfer
// in bytes as people read it, and the order of co-processor version texts
// that the firmware transactions compare. Any thread.
#include "core/foundation/base/Exception.h"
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

// "%0 B" below 1024 bytes; otherwise "%0 KiB", "%0 MiB", "%0 GiB" or
// "%0 TiB" with the value in that unit in fixed notation with two
// decimals: 1536 bytes read "1.50 KiB", 1023 read "1023 B".
korr::String byteSizeText(std::uint64_t bytes);

// Whether co-processor version `a` is not lower than `b`. A version text
// has exactly 5 characters: two decimal digits (major), one character of
// any kind, two decimal digits (minor), as in "02S12". Majors compare
// first, then minors; the middle character is not compared. Another text
// raises VersionParseException.
bool coProVersionNotLower(const korr::String& a, const korr::String& b);

} // namespace vellora
