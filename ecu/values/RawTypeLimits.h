#pragma once
// The value range of a raw sample type, and the integer text of a raw value:
// what channel descriptions show as the automatic range and the value text
// of a channel that has no better range of its own.
//
// Raw type codes are Var type codes (integers of 1, 2, 3, 4 and 8 bytes,
// signed or not; half, float and double) and the byte-array codes of log
// records: 0x8001 to 0x8008 hold 1 to 8 bytes read as an unsigned number,
// 0x8000 a field of unspecified length read as an unsigned 64-bit number.
// Pure functions; any thread.
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <cstdint>

namespace vellora {

struct RawTypeLimits
{
    Var minimum; // undefined for a code that is no raw type
    Var maximum;
};

// The smallest and the largest value of a raw type. Integer limits have the
// type's own code (byte arrays the unsigned 64-bit code), a half's limits
// (+-65504) are floats; any other code, the 5-, 6- and 7-byte integer codes
// among them, gives two undefined Vars.
RawTypeLimits rawTypeLimits(std::uint32_t code);

// The decimal text of a value as an integer: signed codes from the signed
// payload, other integers from the unsigned payload, floating values
// truncated toward zero (NaN reads as 0, values beyond the signed 64-bit
// range as its nearest end). An undefined value gives the empty text.
korr::String integerValueText(const Var& value);

} // namespace vellora
