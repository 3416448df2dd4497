#pragma once
// The CAN identifiers of CAN telemetry messages and CAN receive messages,
// spread over options of the ECU definition found by name.
//
// korr::CanIdAccessor: one identifier made of parts, each an option carrying
// some identifier bits (identifier mask and lowest bit, the shift) at the bits
// of the option's raw value its object mask selects. Reading ORs the parts;
// writing stores each part's bits as an unsigned 32-bit raw value (write
// flags 2). An accessor without parts reads 0.
//
// korr::CanIdTable: the accessors of one channel in four lists indexed by the
// two-digit number of the option names (index 0 holds nothing for a message):
// standard identifiers, extended identifiers ('x'), masks ('m', receive form
// only) and extended masks. Names are matched without regard to case:
//   telemetry  "ctele<N> idNN[x][ bH-L][ ext]"
//   receive    "can<N> rxid[m]NN[x][ bH-L][ ext]"
// A name ending in " ext" is a message's extended flag, not a part. Without a
// bit range a part is an 11-bit standard identifier in bits 15..5 of the
// option. With a bit range " bH-L" the part carries identifier bits L to H at
// the option's own mask (all its bits when it has none); bits the option holds
// beyond the range's width are no identifier bits. A bit range whose high bit
// passes 31 or whose low bit passes its high bit raises InvalidCTeleSetup
// naming the option.
//
// The table keeps plain pointers to options of its definition and must not
// outlive it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace vellora {
class Option;
class Vdf;
} // namespace vellora

namespace korr {

struct CanIdPart
{
    vellora::Option* option = nullptr;
    // The identifier bits the option carries, and the lowest of them.
    std::uint32_t idMask = 0;
    unsigned shift = 0;
    // Where those bits sit in the option's raw value.
    std::uint32_t objectMask = 0;
};

class CanIdAccessor : public RCObject
{
public:
    std::uint32_t id() const;
    // Writes every part; true.
    bool setId(std::uint32_t id);
    // Reads the text as an unsigned number in the base ("0x" allowed in base
    // 16); false, writing nothing, when it does not read or passes 32 bits.
    bool setIdFromText(const String& text, int base);
    String idText(bool extended, int base) const;

    void addPart(const CanIdPart& part);
    const std::vector<CanIdPart>& parts() const { return parts_; }
    // The union of the parts' identifier masks.
    std::uint32_t idMask() const { return idMask_; }

private:
    std::vector<CanIdPart> parts_;
    std::uint32_t idMask_ = 0;
};

// Base 16: "0x" and upper-case digits, 8 for an extended identifier, else 3;
// any other base the plain number in that base.
String canIdText(std::uint32_t value, bool extended, int base);

class CanIdTable
{
public:
    enum class Form
    {
        Telemetry,
        Receive
    };

    CanIdTable(vellora::Vdf& vdf, unsigned channel, Form form);

    using List = std::vector<RCPtr<CanIdAccessor>>;
    const List& standardIds() const { return standard_; }
    const List& extendedIds() const { return extended_; }
    const List& idMasks() const { return masks_; }
    const List& extendedIdMasks() const { return extendedMasks_; }

    // The entry at the number, or null.
    static CanIdAccessor* at(const List& list, unsigned number);

private:
    List standard_;
    List extended_;
    List masks_;
    List extendedMasks_;
};

} // namespace korr
