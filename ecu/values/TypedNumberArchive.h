#pragma once
// Typed numbers (vellora::Var) in korr archives, in two forms:
// - one attribute: "undefined" for an undefined value, an integer as its
//   decimal text, a floating value as the shortest text that reads back to it
//   (always with a decimal point or an exponent). Reading gives an integer
//   text as a 64-bit integer (signed when it fits, else unsigned) and any
//   other number as a double, so only integers and doubles keep their type;
// - a type attribute (the decimal type code) and a value attribute, which
//   keep the type: reading without the type attribute takes a double, type 0
//   an undefined value.
// A binary archive has no attributes: both forms write the type code (uint32)
// and the payload (uint64) there. A missing value attribute leaves the value
// as it was. A text that does not read, or an unknown type code, raises
// korr::ArchiveCorruptedException naming the attribute. One thread per
// archive.
//
// serializeTablePoint is a function-table point: "raw_t"/"raw" and
// "real_t"/"real"; a point read without values is the int32 0 and the double
// 0.0.
#include "ecu/values/Var.h"

#include <cstdint>

namespace korr {
class Archive;
}

namespace vellora {

void archiveTypedNumber(korr::Archive& archive, const wchar_t* name, Var& value);
void archiveTypedNumber(korr::Archive& archive, const wchar_t* typeName, const wchar_t* valueName,
                        Var& value);

void serializeTablePoint(korr::Archive& archive, Var& raw, Var& real);

// A 64-bit unsigned member of the definition: a binary archive carries its 8
// bytes (little-endian), an archive with typed text (mode 0x10) its own
// 64-bit operations, any other text archive the decimal text. Reading a text
// takes the base it names ("b101", "0b101", "$1F", "0x1F", "1Fh", decimal;
// empty is 0); a text of no base throws korr::BadStringConversion "Unknown
// base (0) for conversion of \"<text>\"", digits the base cannot read the
// conversion failure of korr::String.
void archiveUInt64(korr::Archive& archive, std::uint64_t& value);

} // namespace vellora
