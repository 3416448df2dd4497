#pragma once
// The enumerations of a log channel's raw field, adjustments and
// interpolation, each with its fixed table of names (the texts of archives
// and of the display), and the archive forms of enumerations and of 16-bit
// numbers.
//
// The names are part of the stored formats: "Guassian" is spelled as files
// have always spelled it, and the correct spelling is no name.
//
// Each table is built once, on first use from any thread, and only read
// afterwards.
#include "core/foundation/archive/EnumNameTable.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace korr {
class Archive;
}

namespace lumo {

enum class LogChannelByteOrder : std::int32_t
{
    NotSet = 0,
    Retain = 1,
    Swap = 2,
};

enum class LogChannelArithmetic : std::int32_t
{
    NotSet = 0,
    Unsigned = 1,
    Signed = 2,
    Float = 3,
};

enum class LogChannelFilterType : std::int32_t
{
    None = 0,
    Average = 1,
    Lowpass = 2,
    Highpass = 3,
    Bandpass = 4,
    Bandstop = 5,
    Gaussian = 6, // named "Guassian"
};

enum class LogChannelDeclickType : std::int32_t
{
    None = 0,
    Declick = 1,
};

// How a channel's value between two samples is drawn. The negative values
// are choices of the channel settings rather than modes: the channel's own
// default, several channels with different modes, none chosen.
enum class LCInterpolation : std::int32_t
{
    MultiSelect = -3,
    Default = -2,
    Undefined = -1,
    Hold = 0,
    Linear = 1,
    Cosine = 2,
    Cubic = 3,
};

// The name tables are the foundation's (entries in value order here, for
// pickers).
using korr::EnumNameTable;

// The process-wide table of an enumeration (one of the five above). The
// interpolation's entries run Undefined, Default, MultiSelect, Hold, Linear,
// Cosine, Cubic; its default value is Hold (0).
template <class E>
const EnumNameTable<E>& enumNames();

template <>
const EnumNameTable<LogChannelByteOrder>& enumNames<LogChannelByteOrder>();
template <>
const EnumNameTable<LogChannelArithmetic>& enumNames<LogChannelArithmetic>();
template <>
const EnumNameTable<LogChannelFilterType>& enumNames<LogChannelFilterType>();
template <>
const EnumNameTable<LogChannelDeclickType>& enumNames<LogChannelDeclickType>();
template <>
const EnumNameTable<LCInterpolation>& enumNames<LCInterpolation>();

// An enumeration field: a binary archive carries the value as a 32-bit
// integer, a text archive its name (an unknown name loads as 0).
void serializeEnum(korr::Archive& archive, LogChannelByteOrder& field);
void serializeEnum(korr::Archive& archive, LogChannelArithmetic& field);
void serializeEnum(korr::Archive& archive, LogChannelFilterType& field);
void serializeEnum(korr::Archive& archive, LogChannelDeclickType& field);

// A 16-bit unsigned field: 2 bytes in a binary archive, the archive's own
// 16-bit form in a typed text archive, otherwise the decimal text when
// saving and parseUInt16Text when loading.
void serializeUInt16(korr::Archive& archive, std::uint16_t& field);

// The 16-bit number of a text: "b101" and "0b101" binary, "$1F", "0x1F" and
// "1Fh" hexadecimal, a text starting with a digit or "-" decimal; the empty
// text is 0. Hexadecimal and decimal texts read as a stream reads an
// unsigned 16-bit number (a leading number is enough). Raises
// korr::BadStringConversion when the digits do not read, and with "Unknown
// base (%1) for conversion of \"%2\"" (base 0) for a text that is no number.
std::uint16_t parseUInt16Text(const korr::String& text);

} // namespace lumo
