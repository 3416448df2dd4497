/*
 * Turns a block's raw samples into scaled values, one sample at a time. A numeric sample is read,
 * byte-swapped if the sensor asks for it, reduced to a selected byte, masked, scaled and perhaps
 * looked up, in that order, and its packed result lands in the block's decoded array. asInteger
 * restores width and sign after the integer steps.
 */
#include "analysis/logs/testsupport/SensorConvertReference.h"

#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/SampleBlock.h"
#include "ecu/values/Var.h"

namespace lumo::test {

namespace {

using vellora::Var;

// The low `width` bytes of v read as a `width`-byte integer, widened to 64
// bits.
std::uint64_t asInteger(std::uint64_t v, unsigned width, bool isSigned)
{
    // Shifting a 64-bit value by 64 is undefined, so full width leaves early. A signed one-byte
    // 0xFE becomes 0xFFFFFFFFFFFFFFFE; unsigned, it stays 0xFE.
    if (width >= 8)
        return v;
    const unsigned bits = 8 * width;
    v &= (std::uint64_t(1) << bits) - 1;
    if (isSigned && (v >> (bits - 1)) & 1)
        v |= ~std::uint64_t(0) << bits;
    return v;
}

} // namespace

void convertBlockStepByStep(const LogSensorInfoMixin& sensor, SampleBlock& block)
{
    const std::uint32_t code = block.layout().valueType;
    if (code >= 0x8000 && code <= 0x8008) {
        block.decodeAll();
        sensor.convertInPlace(block);
        return;
    }
    const bool isFloat = code == 0x44;
    const bool isDouble = code == 0x48;
    const unsigned width = isFloat ? 4 : isDouble ? 8 : block.recordSize();
    if (width < 1 || width > 8)
        return;
    const bool isSigned = sensor.isSigned();
    // Odd widths take the next larger type: 3 bytes go as 4, and 5 to 7 bytes as 8.
    std::uint32_t type = isFloat      ? 0x44
                         : isDouble   ? 0x48
                         : width == 1 ? 1
                         : width == 2 ? 2
                         : width <= 4 ? 4
                                      : 8;
    if (!isFloat && !isDouble && isSigned)
        type |= 0x80;
    const std::uint32_t order =
        LogSensorInfoMixin::kByteOrderGiven | LogSensorInfoMixin::kBigEndian;
    // Both bits must be set: big-endian without the given bit does not swap.
    const bool swapped = (sensor.flags() & order) == order;
    const std::uint64_t mask = sensor.mask();
    const unsigned select = sensor.byteSelect();

    if (block.decoded.size() < block.count())
        block.decoded.resize(block.count());
    for (std::size_t i = 0; i < block.count(); ++i) {
        const std::uint64_t raw = block.reader() ? block.readSample(i).value : 0;
        std::uint64_t v;
        if (isFloat || isDouble) {
            v = isFloat ? raw & 0xFFFFFFFF : raw;
            if (swapped)
                v = sensorbits::reverseLowBytes(v, width);
            if (mask != 0)
                v &= isFloat ? mask & 0xFFFFFFFF : mask;
        } else {
            v = asInteger(raw, width, isSigned);
            // Swapped samples of 2, 3, 4 and 8 bytes are reversed; those
            // of 5 to 7 bytes stay as stored.
            if (swapped && (width == 2 || width == 3 || width == 4 || width == 8))
                v = asInteger(sensorbits::reverseLowBytes(v, width), width, isSigned);
            // The selection is a bit shift of 0 to 8: from 0x1234, 1 takes 0x34, 5 takes 0x23 and
            // 9 takes 0x12.
            if (width == 2 && select >= 1 && select <= 9) {
                const std::uint64_t byte = (v >> (select - 1)) & 0xFF;
                v = asInteger(byte, 1, isSigned);
            }
            // The sign is taken at the full width again, so a selected signed byte 0xFE under mask
            // 0xFF ends as 254, not -2.
            if (mask != 0)
                v = asInteger(v & mask, width, isSigned);
        }
        Var r = sensor.scaling().evaluate(Var(v, type));
        if (sensor.flags() & LogSensorInfoMixin::kKindLookupTable)
            r = sensor.lookupTable().realFromRaw(r);
        block.decoded[i] = r.toTypedNumber().pack();
    }
}

} // namespace lumo::test
