#pragma once
// vellora::comms::EcuValue: what the requests keep of a definition object
// whose value they read or write on the wire: its data reference, its type
// code (bit 7 signed, bit 6 floating point, low bits the size; 0: the
// object is not defined), its byte order and its raw field. A plain copy, so
// the engine's thread may decode with it while the definition changes.
#include "ecu/commsapi/SmallBuffer.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/values/RawField.h"

#include <cstdint>
#include <optional>

namespace vellora {
class EcuObject;
class Vdf;
} // namespace vellora

namespace vellora::comms {

struct EcuValue
{
    static constexpr std::uint32_t kSigned = 0x80;
    static constexpr std::uint32_t kFloat = 0x40;

    EcuDataRef ref;
    std::uint32_t typeCode = 0;
    EndianMode endianMode = EndianMode::LittleEndian;
    RawField field;

    // The object's value description; none for a null object or one whose
    // address is 0xFFFFFFFF.
    static std::optional<EcuValue> of(const EcuObject* object);
    // The value object of that name in the definition, described.
    static std::optional<EcuValue> find(const Vdf* definition, const char* name);

    bool isDefined() const { return typeCode != 0; }
    bool isFloat() const { return (typeCode & kFloat) != 0; }
    // The value of the bytes read (a floating value truncated to an integer).
    std::int64_t decode(const std::uint8_t* bytes, std::size_t count) const;
    std::int64_t decode(const SmallBuffer& bytes) const { return decode(bytes.data(), bytes.size()); }
    // The bytes of a value, as many as the reference's size (at most 8).
    SmallBuffer encode(std::int64_t value) const;
};

} // namespace vellora::comms
