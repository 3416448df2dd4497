/*
 * Answers questions about telemetry slots by reading each slot's option afresh, keeping only two
 * lists of plain pointers indexed alike. The queries build on one another: slotObject finds the
 * option, slotRawValue reads it, slotComCode turns the number into a code, and referencedObject
 * and fixedByte tell a memory location from a constant. Missing options and undefined values read
 * as zero. Derived streams fill the lists through placeSlot, placeFlag and reserveFlags, which do
 * not replace an option already placed.
 */
#include "app/telemetry/model/TelemetryStream.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"

#include <optional>

namespace korr {

namespace {

// The state a calibration stores with a write: changed by the user.
constexpr std::uint8_t kStreamWriteFlags = 2;

vellora::Option* entry(const std::vector<vellora::Option*>& list, unsigned index)
{
    return index < list.size() ? list[index] : nullptr;
}

// Index 5 on an empty list grows it to six entries, five of them gaps. A non-null result tells the
// caller that the place was taken and its option was not stored.
vellora::Option* place(std::vector<vellora::Option*>& list, unsigned index,
                       vellora::Option& option)
{
    if (list.size() <= index)
        list.resize(std::size_t(index) + 1, nullptr);
    if (list[index])
        return list[index];
    list[index] = &option;
    return nullptr;
}

} // namespace

vellora::Var comCodeRaw(const vellora::Option& option, const vellora::EcuComCode& code)
{
    const std::uint32_t type = option.rawType();
    std::optional<std::uint32_t> encoded;
    switch (type & vellora::VarType::SizeMask) {
    case 2:
        // encode16 returns a plain number, so the limits of the 16-bit form are tested here: a
        // valid code at 0x2000 gives the undefined value. The other two forms report a misfit
        // through an empty optional.
        if (code.isValid() && (code.address() > 0x1FFF || code.size() > 2))
            return {};
        encoded = code.encode16();
        break;
    case 3:
        encoded = code.encode24();
        break;
    default:
        encoded = code.encode32();
        break;
    }
    if (!encoded)
        return {};
    return vellora::Var(*encoded, type);
}

double optionScaledValue(vellora::Option& option)
{
    const vellora::Var value = option.readScaled({});
    return value.isDefined() ? value.toDouble() : 0.0;
}

void writeOptionInteger(vellora::Option& option, std::int32_t value)
{
    option.writeScaled(vellora::Var::ofInt32(value), {}, kStreamWriteFlags);
}

bool definitionHasDefine(const vellora::Vdf& vdf, const String& name)
{
    return vdf.findSystemConstant(name) != nullptr;
}

vellora::Option* TelemetryStream::slotObject(unsigned index) const
{
    return entry(slots_, index);
}

vellora::Option* TelemetryStream::flagObject(unsigned index) const
{
    return entry(flags_, index);
}

bool TelemetryStream::lsbFlag(unsigned index) const
{
    vellora::Option* flag = flagObject(index);
    return flag && optionScaledValue(*flag) != 0.0;
}

bool TelemetryStream::hasLsbFlags() const
{
    // The list's size is no answer, because reserveFlags can fill it with nulls.
    for (vellora::Option* flag : flags_)
        if (flag)
            return true;
    return false;
}

void TelemetryStream::setLsbFlag(unsigned index, bool on)
{
    if (vellora::Option* flag = flagObject(index))
        writeOptionInteger(*flag, on ? 1 : 0);
}

vellora::Var TelemetryStream::slotRawValue(unsigned index) const
{
    vellora::Option* option = slotObject(index);
    if (!option || !option->vdf())
        return vellora::Var::ofUInt32(0);
    const vellora::Var raw = option->readRaw({});
    return raw.isDefined() ? raw : vellora::Var::ofUInt32(0);
}

vellora::EcuComCode TelemetryStream::slotComCode(unsigned index) const
{
    if (!slotObject(index))
        return {};
    return slotRawValue(index).toComCode();
}

bool TelemetryStream::slotUsed(unsigned index) const
{
    // A fixed byte of 0 still counts as used, since its code is 0x7F00.
    return slotObject(index) && slotRawValue(index).toDouble() != 0.0;
}

vellora::EcuObject* TelemetryStream::referencedObject(unsigned index) const
{
    vellora::Option* option = slotObject(index);
    if (!option || !option->vdf())
        return nullptr;
    const vellora::EcuComCode code = slotComCode(index);
    if (code.isEmpty() || !code.isValid())
        return nullptr;
    return option->vdf()->objectAtAddress(code.address());
}

bool TelemetryStream::fixedByte(unsigned index, std::uint8_t& value) const
{
    vellora::Option* option = slotObject(index);
    if (!option || (option->rawType() & vellora::VarType::SizeMask) != 2)
        return false;
    // A code that names a known object is a memory location even when its high byte is 0x7F, so
    // this test has to come before the one on the bits.
    if (referencedObject(index))
        return false;
    const vellora::Var raw = slotRawValue(index);
    // A floating raw value is first cut to an integer, so that the tests below see the number:
    // 0x7F41 then yields the byte 0x41.
    const std::uint64_t bits =
        raw.isFloating() ? std::uint64_t(vellora::truncateToInt64(raw.toDouble())) : raw.payload();
    if (((bits >> 8) & 0xFF) != 0x7F)
        return false;
    value = std::uint8_t(bits & 0xFF);
    return true;
}

bool TelemetryStream::fixedValue(unsigned index, std::uint64_t& value) const
{
    std::uint8_t byte = 0;
    if (!fixedByte(index, byte))
        return false;
    value = byte;
    return true;
}

vellora::Option* TelemetryStream::placeSlot(unsigned index, vellora::Option& option)
{
    return place(slots_, index, option);
}

vellora::Option* TelemetryStream::placeFlag(unsigned index, vellora::Option& option)
{
    return place(flags_, index, option);
}

void TelemetryStream::reserveFlags(unsigned count)
{
    // Only growing is allowed, as a smaller count would drop flags already placed.
    if (flags_.size() < count)
        flags_.resize(count, nullptr);
}

} // namespace korr
