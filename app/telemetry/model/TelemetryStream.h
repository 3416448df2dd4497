#pragma once
// korr::IVdfItemStream: a telemetry stream as the editors see it, an ordered
// row of data slots, each one option of the ECU definition (holding a 16-bit
// comms code) or empty. korr::TelemetryStream is the part every stream shares:
// the definition, the data-slot list (index = slot number - 1, null for a
// gap) and the byte-order flag list (empty when the stream declares no flags).
// Serial channels and CAN messages derive from it and fill the lists while
// they are built.
//
// A slot's code: 0 empty; high byte 0x7F a fixed byte (the low byte); any
// other code an ECU address and size. Values are never cached: every query
// reads the calibration the definition is bound to, and every write goes
// there with write flags 2. A stream keeps plain pointers to options of its
// definition and must not outlive it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace vellora {
class EcuObject;
class Option;
class Vdf;
} // namespace vellora

namespace korr {

class IVdfItemStream
{
public:
    virtual ~IVdfItemStream() = default;

    // Stream bytes the value placed at the slot occupies.
    virtual unsigned slotWidth(unsigned index) const = 0;
    // Number of data slots (the highest declared slot number).
    virtual unsigned slotCount() const = 0;
    // Data bytes the stream really sends.
    virtual unsigned byteCount() const = 0;
    // The slot's data option; null for a gap or an index past the slots.
    virtual vellora::Option* slotObject(unsigned index) const = 0;
    // The slot's byte-order flag; false when it has no flag option.
    virtual bool lsbFlag(unsigned index) const = 0;
    virtual bool hasLsbFlags() const = 0;
    // Writes the flag option as a 32-bit integer 1 or 0; nothing without one.
    virtual void setLsbFlag(unsigned index, bool on) = 0;
    virtual bool fixedValue(unsigned index, std::uint64_t& value) const = 0;
    // True, with the byte, when the slot holds a fixed byte rather than a
    // memory location.
    virtual bool fixedByte(unsigned index, std::uint8_t& value) const = 0;
    // Whether the editors may offer fixed bytes for this stream.
    virtual bool fixedValuesEnabled() const = 0;
    // A text form of the whole stream for the clipboard, and its reader.
    virtual String messageText() const = 0;
    virtual void applyMessageText(const String& text) = 0;
};

class TelemetryStream : public IVdfItemStream, public RCObject
{
public:
    unsigned slotCount() const override { return unsigned(slots_.size()); }
    vellora::Option* slotObject(unsigned index) const override;
    bool lsbFlag(unsigned index) const override;
    bool hasLsbFlags() const override;
    void setLsbFlag(unsigned index, bool on) override;
    bool fixedValue(unsigned index, std::uint64_t& value) const override;
    bool fixedByte(unsigned index, std::uint8_t& value) const override;

    vellora::Vdf& definition() const { return vdf_; }
    // The flag option of the slot, or null.
    vellora::Option* flagObject(unsigned index) const;
    unsigned flagCount() const { return unsigned(flags_.size()); }

    // The ECU object the slot's code names; null for an empty slot, a fixed
    // byte, an option without a definition or an address nothing lies at.
    vellora::EcuObject* referencedObject(unsigned index) const;
    // The slot option's raw value; the unsigned 32-bit 0 for an empty slot
    // or an option without a definition.
    vellora::Var slotRawValue(unsigned index) const;
    // That raw value read as a comms code (the empty code for an empty slot).
    vellora::EcuComCode slotComCode(unsigned index) const;
    // The slot's option exists and its raw value is not zero.
    bool slotUsed(unsigned index) const;

protected:
    explicit TelemetryStream(vellora::Vdf& vdf) : vdf_(vdf) {}

    // Places the option at the index, growing the list with gaps; the option
    // already there (nothing placed) when the place is taken, else null.
    vellora::Option* placeSlot(unsigned index, vellora::Option& option);
    vellora::Option* placeFlag(unsigned index, vellora::Option& option);
    // Sizes the flag list to `count` entries (gaps) when it is shorter.
    void reserveFlags(unsigned count);

private:
    vellora::Vdf& vdf_;
    std::vector<vellora::Option*> slots_;
    std::vector<vellora::Option*> flags_;
};

// The code as the raw value of a data-slot option: in the comms-code form of
// the option's size (2, 3 or 4 bytes; an option of another size takes the
// 32-bit form), with the option's raw type. The undefined value when the
// address does not fit the form.
vellora::Var comCodeRaw(const vellora::Option& option, const vellora::EcuComCode& code);

// The option's scaled value as a double; 0 when it has none.
double optionScaledValue(vellora::Option& option);
// Writes the integer as the option's scaled value (32-bit), write flags 2.
void writeOptionInteger(vellora::Option& option, std::int32_t value);
// The definition declares the define: the definition keeps the defines of the
// ECU's build among its system constants, so a row whose name is exactly that
// text.
bool definitionHasDefine(const vellora::Vdf& vdf, const String& name);

} // namespace korr
