#pragma once
// vellora::EncodedWrite: what an element write of an object stores, worked
// out before anything is written (MetaObject::encodeElement): the ranges of
// memory the write changes, each with its new bytes in memory order, in the
// order they are to be written. An axis names the bytes of the option or
// table its breakpoints come from. Objects whose values are no bytes of
// memory (the cells of a log map) answer that they store the value
// themselves; an object that cannot take the value answers that the write
// is refused.
//
// A plain value; any thread.
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vellora {

struct EncodedWrite
{
    enum class Kind : std::uint8_t
    {
        // Nothing is written (no address, an undefined value, ...).
        Refused,
        // The ranges below take the bytes; the write's state goes with them.
        Ranges,
        // Not bytes of memory: the object stores the value itself (setRaw).
        ThroughObject,
    };
    struct Range
    {
        EcuDataRef range;
        std::vector<std::uint8_t> bytes;
    };

    Kind kind = Kind::Refused;
    std::vector<Range> ranges;

    static EncodedWrite refused() { return {}; }
    static EncodedWrite throughObject() { return {Kind::ThroughObject, {}}; }
    static EncodedWrite ofRange(const EcuDataRef& range, std::vector<std::uint8_t> bytes)
    {
        EncodedWrite write{Kind::Ranges, {}};
        write.ranges.push_back(Range{range, std::move(bytes)});
        return write;
    }
};

} // namespace vellora
