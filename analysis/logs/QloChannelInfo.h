#pragma once
// The description of one channel of a PC log: the ECU memory that was logged
// and, as outputs, every ECU object that interprets those bytes, with its
// mask, signedness, scalings, units, limits and tables. Built from the ECU
// definition when logging starts, stored as XML in the channel's header and
// read back when the log is opened, so that raw samples turn into
// engineering values without the definition at hand.
//
// XML form: the element "channel" with the attributes "src_name",
// "address", "size", "signed", "comcode" and "comcode32", then one element
// "output" per output. An output has the attributes "name", "size",
// "raw_type", "min_t", "min", "max_t", "max", "signed", "m", "c", "rm",
// "rc", "units", "endian_swap" and "bitmask" in that order (the bitmask as
// "0x" and 16 hexadecimal digits; a limit without its type attribute reads
// as a double), then the elements "scalar" (the adjusted scaling as "m",
// "c", "rm", "rc" and the combined one as "m_adjusted", "c_adjusted",
// "rm_adjusted", "rc_adjusted"; only when there is an adjusted scaling),
// "function_table", "function_string" and "bit_strings", each only when
// there is one. An output read without "scalar" converts with its own
// scaling.
//
// Plain value types; one thread at a time.
#include "core/foundation/base/String.h"
#include "ecu/values/FunctionString.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {
class DataStream;
class EcuObject;
} // namespace vellora

namespace lumo {

class QloChannelOutput
{
public:
    // Empty texts, zero numbers, false flags, identity scalings, no table,
    // no function string, no bit strings.
    QloChannelOutput();

    // The output of an ECU object: its name, element size, raw type, mask,
    // signedness, scaling, units and limits; the endian swap (the object's
    // byte order opposite to its definition's); the bit shift folded into
    // the mask and the scaling (a shift of s > 0 moves the mask right by s
    // and multiplies by 2^s, s < 0 moves it left by -s and divides by 2^-s);
    // the adjusted scaling of its user scalar; the combined scaling (the
    // adjusted one applied after the scaling); its function table (shared)
    // and a function string made from its enumeration. An object without a
    // mask that is shifted gets the mask of its element size, moved with the
    // shift. korr::Exception "%0 Endian mode not supported" (%0 the name)
    // for an object whose byte order is neither little- nor big-endian.
    static QloChannelOutput fromEcuObject(vellora::EcuObject& object);

    // The engineering value of a raw sample, as a double:
    // 1. an integer raw keeps the bits of the mask (no mask: those of the
    //    output's size), is sign-extended from the mask's highest bit when
    //    the output or its raw type is signed, and is taken as the raw
    //    type (when there is one), marked signed;
    // 2. the combined scaling is evaluated on it;
    // 3. the result as a double (a signed integer from its signed value).
    // An undefined raw gives NaN. The endian swap is not applied: readers
    // that take the bytes in the ECU's order apply it themselves.
    double toValue(const vellora::Var& raw) const;

    // Both directions through one routine (the element "output" already
    // entered).
    void serialize(korr::Archive& archive);

    korr::String name;
    std::uint32_t size = 0;
    std::uint32_t rawType = 0;
    std::uint64_t bitmask = 0;
    bool isSigned = false;
    korr::String units;
    vellora::Var minimum;
    vellora::Var maximum;
    bool endianSwap = false;
    bool scalar = false;
    vellora::RationalFunction scaling;
    vellora::RationalFunction adjustedScaling;
    vellora::RationalFunction combinedScaling;
    vellora::FunctionTablePtr functionTable;
    std::vector<korr::String> bitStrings;
    vellora::FunctionStringPtr functionString;
};

class QloChannelInfo
{
public:
    // The channel of a data stream: its name, address, size, signedness and
    // the 16- and 32-bit comms codes of that address and size (0 when the
    // size has no code), then one output per ECU object of its definition,
    // in definition order, whose base address is the stream's (the stream
    // itself, whose values are comms codes, is none of them).
    static QloChannelInfo fromDataStream(vellora::DataStream& stream);

    // The XML text of the channel.
    korr::String toXml() const;
    // Replaces the channel by the one the text describes; the archive's
    // exception (korr::ArchiveCorruptedException for text that is not XML
    // or a value that does not read) leaves the channel unchanged.
    void fromXml(const korr::String& text);

    // Both directions (the element "channel" is entered here).
    void serialize(korr::Archive& archive);

    korr::String sourceName;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    bool isSigned = false;
    std::uint16_t comcode = 0;
    std::uint32_t comcode32 = 0;
    std::vector<QloChannelOutput> outputs;
};

} // namespace lumo
