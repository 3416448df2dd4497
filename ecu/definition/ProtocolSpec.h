#pragma once
// The protocol record an ECU definition carries per port type: which of the
// built-in wire protocols the ECU speaks (its kind: 0 the 13-bit protocol,
// 1 the extended protocol, 2 XCP, -1 none) and the largest byte counts of
// one read and one write. The protocol objects themselves belong to the
// comms layer, which maps the kind to its shared protocol object.
//
// Archive form in ECU definitions: three 32-bit integers, kind, read length
// and write length. Reading takes the short frames flag from the built-in
// record of the kind; a kind that is not -1, 0, 1 or 2 throws
// InvalidProtocolException ("Invalid KorrComms Protocol").
// Plain value type; any thread (one archive at a time).
#include "core/foundation/base/Exception.h"

#include <cstdint>

namespace korr {
class Archive;
}

namespace vellora {

class InvalidProtocolException : public korr::Exception
{
public:
    InvalidProtocolException() : korr::Exception(korr::translate("Invalid KorrComms Protocol")) {}
    InvalidProtocolException(const InvalidProtocolException&) = default;
};

// The protocol a definition names, by its protocol code.
enum class ProtocolKind : std::int32_t
{
    Invalid = -1,
    Korr13Bit = 0,
    KorrExtended = 1,
    Xcp = 2,
};

struct ProtocolSpec
{
    ProtocolKind kind = ProtocolKind::Korr13Bit;
    std::uint32_t readLength = 2;
    std::uint32_t writeLength = 1;
    std::uint8_t shortFrames = 1;

    bool operator==(const ProtocolSpec&) const = default;
};

// The built-in record of a kind; a code that is no kind throws
// InvalidProtocolException "Invalid KorrComms Protocol".
ProtocolSpec protocolSpecForKind(ProtocolKind kind);
// The record's kind (Invalid for a code that is no kind).
ProtocolKind protocolKind(const ProtocolSpec& protocolRecord);
// Reads or writes the record's archive form.
void transferProtocolSpec(korr::Archive& archive, ProtocolSpec& protocolRecord);

} // namespace vellora
