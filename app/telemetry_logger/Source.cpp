/*
 * Turns sample bytes into values and text. A Source packs each record into one integer and hands
 * it to its parameters in setup order; a Param stores that raw, swapped if its setup asks for it,
 * and converts it only when value or text is called. Constructing a Param already runs the
 * conversion on two probe raws to find the decimals, so the setup must be complete by then.
 */
#include "app/telemetry_logger/Source.h"

#include "app/telemetry_logger/LoggerSetup.h"
#include "core/foundation/base/Exception.h"

#include <cmath>
#include <cstring>

namespace korr::sdlm {

namespace {

std::uint32_t unsignedCode(unsigned width)
{
    switch (width) {
    case 1:
        return vellora::VarType::UInt8;
    case 2:
        return vellora::VarType::UInt16;
    case 3:
        return vellora::VarType::UInt24;
    case 4:
        return vellora::VarType::UInt32;
    default:
        return vellora::VarType::UInt64;
    }
}

// An integer raw read as signed of its width: sign-extended from its top bit.
vellora::Var asSigned(const vellora::Var& raw)
{
    // Floating, comm code and already signed values pass through untouched, so a second call
    // changes nothing.
    if (raw.isFloating() || raw.isCommCode() || raw.isSigned())
        return raw;
    const unsigned width = raw.size();
    if (width == 0)
        return raw;
    std::uint64_t payload = raw.payload();
    if (width < 8) {
        const std::uint64_t top = std::uint64_t(1) << (8 * width - 1);
        // Clears what lies above the width, since the next step extends correctly only from a
        // clean value.
        payload &= (top << 1) - 1;
        // For one byte top is 0x80: 0xFE becomes 0x7E and then wraps to -2, while 0x05 becomes
        // 0x85 and then 5 again.
        payload = (payload ^ top) - top;
    }
    return vellora::Var(payload, raw.type() | vellora::VarType::SignedBit);
}

double doubleOf(const vellora::Var& v)
{
    return v.toDouble();
}

// The whole-number text of a value; a value that is not finite or that no
// 64-bit integer of the parameter's kind holds keeps its own number.
String wholeText(const vellora::Var& value, bool isSigned)
{
    // An integer is written by its own signedness; isSigned matters only for floating values.
    if (!value.isFloating()) {
        if (value.isSigned())
            return FormatArgs::signedText(std::int64_t(value.payload()), 0, 10, ' ');
        return FormatArgs::unsignedText(value.payload(), 0, 10, ' ');
    }
    const double d = doubleOf(value);
    if (!std::isfinite(d))
        return FormatArgs::doubleText(d, 'g', -1);
    // Rounding comes before the range tests so that the number tested is the number cast; casting
    // a double outside the integer's range is undefined. For an unsigned parameter -0.4 rounds to
    // negative zero, passes and gives 0, while -3.2 fails both tests and is written as the double
    // -3.
    const double rounded = std::round(d);
    // 2^63 and 2^64 are exact doubles; the ranges are half-open above.
    if (isSigned && rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)
        return FormatArgs::signedText(std::int64_t(rounded), 0, 10, ' ');
    if (!isSigned && rounded >= 0.0 && rounded < 18446744073709551616.0)
        return FormatArgs::unsignedText(std::uint64_t(rounded), 0, 10, ' ');
    return FormatArgs::doubleText(rounded, 'g', -1);
}

} // namespace

vellora::Var rawOfBytes(const std::uint8_t* bytes, std::uint32_t size)
{
    const unsigned width = size < 8 ? unsigned(size) : 8u;
    std::uint64_t payload = 0;
    // Bytes 0x12, 0x34, 0x56 build up as 0x12, 0x1234, 0x123456.
    for (unsigned i = 0; i < width; ++i)
        payload = (payload << 8) | bytes[i];
    return vellora::Var(payload, unsignedCode(width));
}

vellora::Var swappedRaw(const vellora::Var& raw, unsigned width)
{
    if (width > 8)
        width = 8;
    const std::uint64_t payload = raw.payload();
    std::uint64_t swapped = 0;
    // With width 2, 0x1234 becomes 0x3412: byte 0 moves up to bits 8 to 15 and byte 1 down to bits
    // 0 to 7.
    for (unsigned i = 0; i < width; ++i)
        swapped |= ((payload >> (8 * i)) & 0xFF) << (8 * (width - 1 - i));
    // Bits above the width are carried over as they were. The test also avoids a shift by 64,
    // which is undefined.
    if (width < 8)
        swapped |= payload & ~((std::uint64_t(1) << (8 * width)) - 1);
    return vellora::Var(swapped, raw.type());
}

Param::Param(std::shared_ptr<const ParamSetup> setup) : setup_(std::move(setup))
{
    if (!setup_->format.empty())
        formatter_ = lumo::FormatterPtr(new lumo::UserFormatter(String::fromUtf8(setup_->format)));
    decimals_ = setup_->decimalPlaces;
    if (decimals_ < 0) {
        // The probes take the same path as real samples, mask and table included. A step of 0.25
        // has a logarithm of about -0.6, floored to -1, and gives 1 decimal; 0.05 gives 2; 100
        // gives -2, raised to 0.
        const double v0 = doubleOf(value(vellora::Var(0, vellora::VarType::UInt8)));
        const double v1 = doubleOf(value(vellora::Var(1, vellora::VarType::UInt8)));
        const double step = std::fabs(v1 - v0);
        // No finite step (equal values, or a scaling that gives no number
        // for one of them): as many decimals as the value has.
        if (v0 == v1 || !std::isfinite(step))
            decimals_ = -1;
        else
            decimals_ = std::max(0, int(-std::floor(std::log10(step))));
    }
}

// A mask of 0 means no mask. Masking keeps the width, so the sign is still looked for in the
// original top bit: a signed byte masked with 0x0F is never negative. A filled table ends the
// conversion before sign and scaling.
vellora::Var Param::value(const vellora::Var& raw) const
{
    vellora::Var v = raw;
    if (setup_->bitmask != 0)
        v.setPayload(v.payload() & setup_->bitmask);
    if (setup_->functionTable && !setup_->functionTable->empty())
        return setup_->functionTable->realFromRaw(v);
    if (setup_->isSigned)
        v = asSigned(v);
    return setup_->scaling.evaluate(v);
}

void Param::receive(const vellora::Var& raw, unsigned width)
{
    // The sample's width is used, not the type's: a 5-byte sample sits in a 64-bit type, and
    // reversing all eight bytes would bring the zero padding into the low end.
    raw_ = setup_->bigEndian && width > 1 ? swappedRaw(raw, width) : raw;
}

String Param::text() const
{
    if (raw_.type() == vellora::VarType::Undefined)
        return String();
    const vellora::Var v = value(raw_);
    // Conversion may give an undefined value from a defined raw, so the result is tested again
    // before a formatter sees it.
    if (v.type() == vellora::VarType::Undefined)
        return String();
    if (formatter_) {
        String out;
        formatter_->format(out, v.toTypedNumber());
        return out;
    }
    if (setup_->realValued)
        return FormatArgs::doubleText(doubleOf(v), 'f', decimals_);
    return wholeText(v, setup_->isSigned);
}

Source::Source(std::shared_ptr<const SourceSetup> setup) : setup_(std::move(setup))
{
    params_.reserve(setup_->params.size());
    for (const std::shared_ptr<const ParamSetup>& p : setup_->params)
        params_.push_back(std::make_shared<Param>(p));
}

void Source::onData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t)
{
    if (!record.data || record.size == 0)
        throw InternalException("SDLM: Source::onData: Unexpected size");
    // Parameters get the number of bytes held in raw_, not the sample's size: a 12-byte sample is
    // passed on with width 8. The record's data is not needed after the call.
    const unsigned width = record.size < 8 ? unsigned(record.size) : 8u;
    raw_ = rawOfBytes(record.data, width);
    for (const std::shared_ptr<Param>& p : params_)
        p->receive(raw_, width);
}

} // namespace korr::sdlm
