/*
 * Converts an ECU object's raw value to the real value and the text shown for it, and back.
 * Special kinds such as enumerations, bits, comm codes and pins are tried before the numeric
 * scaling, and a UserScalar whose scales() holds takes over from the object's own settings.
 * rawToText goes through realFromRaw, and textToRaw through rawFromReal, for plain numbers.
 * Minimum and maximum are cached under a key made of the calibration's change count and the
 * definition's scaling revision. Setters that change the scale, offset, denominator or scaling
 * source must therefore end in resetCache.
 */
#include "ecu/objects/ComType.h"

#include "core/foundation/base/StringToNumber.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/PinNames.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/extensions/EcuDefExtension.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace vellora {
namespace {

// Rounds without changing the type: a float stays a float, a double a double, and integers pass
// through.
Var roundedFloating(const Var& value)
{
    if (value.isDouble())
        return Var::ofDouble(korr::round(value.asDouble()));
    if (value.isFloat())
        return Var::ofFloat(static_cast<float>(korr::round(value.asFloat())));
    return value;
}

bool isZeroValue(const Var& v)
{
    // Floating values are compared as numbers, so -0.0 counts as zero too.
    return v.isFloating() ? v.toDouble() == 0.0 : v.payload() == 0;
}

} // namespace

// Scale 1 and offset 0 are the identity: real equals raw until a scaling is set.
ComType::ComType() : m_(Var::ofDouble(1.0)), c_(Var::ofDouble(0.0)) {}

ComType::ComType(const korr::String& name, Vdf* vdf)
    : EcuObject(name, vdf), m_(Var::ofDouble(1.0)), c_(Var::ofDouble(0.0))
{}

bool ComType::accept(korr::Visitor& visitor)
{
    return acceptAs<ComType, EcuObject>(this, visitor);
}

MetaObject* ComType::getDependency(int index, ICalibration* calibration) const
{
    switch (index) {
    case 0:
        return VdfItem::getDependency(0, calibration);
    case 1:
        return scalingSource(calibration);
    case 2:
        return enumeration(calibration);
    default:
        throw std::out_of_range("ComType::getDependency");
    }
}

std::int64_t ComType::changeCountOf(ICalibration* calibration)
{
    // -1 stands for no calibration and gives the range caches keys of their own: with scaling
    // revision 3 the key is -65533, while change count 0 gives 3.
    return calibration ? std::int64_t(calibration->changeCount()) : -1;
}

UserScalar* ComType::scalingSource(ICalibration* calibration) const
{
    // The index wins over the pointer, but it can be resolved only with a definition; without one
    // the pointer set by setUserScalar is used even if an index is stored.
    if (scalingSourceIndex_ >= 0 && vdf_)
        return vdf_->userScalarAt(scalingSourceIndex_);
    return userScalar_;
}

bool ComType::isFloatingPoint(ICalibration* calibration) const
{
    // Tested before the scaling source and floatingPoint_: an object with an enumeration, or a
    // bit, counts as not floating whatever those say.
    if (enumeration(calibration) || isBit(calibration))
        return false;
    if (UserScalar* source = scalingSource(calibration); source && source->scales())
        return source->isFloatingPoint(calibration);
    return floatingPoint_;
}

bool ComType::scalingFlag(ICalibration* calibration) const
{
    if (UserScalar* source = scalingSource(calibration); source && source->scales())
        return source->scalingFlag(calibration);
    // True without a scaling source that scales. minimum() and maximum() take a false answer,
    // together with axes, as the sign to scan the actual values.
    return true;
}

const UnitsRecord& ComType::unitsRecord(ICalibration* calibration) const
{
    if (UserScalar* source = scalingSource(calibration); source && source->scales())
        return source->unitsRecord(calibration);
    return units_;
}

void ComType::setUserScalar(UserScalar* scalar)
{
    userScalar_ = scalar;
    resetCache();
}

Var ComType::convertToReal(const Var& input, ICalibration* calibration)
{
    if (input.isUndefined())
        return Var();
    Var raw = input;
    // The input first becomes the object's own raw type, so a number held in another type is
    // scaled as the object would store it. Type 0 leaves it unchanged.
    if (const std::uint32_t type = rawType(calibration))
        raw.convertTo(type);
    return unroundedReal(raw, -1, calibration);
}

Var ComType::roundUnlessFloating(const Var& real, ICalibration* calibration) const
{
    if (isFloatingPoint(calibration))
        return real;
    return roundedFloating(real);
}

Var ComType::realFromRaw(const Var& raw, ICalibration* calibration)
{
    return realFromRawAt(raw, -1, calibration);
}

Var ComType::rawFromReal(const Var& real, ICalibration* calibration)
{
    return rawFromRealAt(real, -1, calibration);
}

// The first kind that applies decides: enumeration, comm code, pin name, scaling source, own
// formatter, floating point, bit, then display mode. A comm code that leads to no object falls
// through to the later kinds, so the order of these blocks is part of the result.
korr::String ComType::rawToText(const Var& raw, ICalibration* calibration)
{
    if (raw.isUndefined())
        return korr::String();
    if (Enumeration* e = enumeration(calibration)) {
        Var value = raw;
        if (rawType(calibration))
            value.convertTo(rawType(calibration));
        // Drops bits above the element's width, such as those left by sign extension: for a
        // one-byte element 0xFFFFFFFF becomes 0xFF, which an entry for 255 can match. Eight bytes
        // are left out because a shift by 64 is undefined.
        if (!isSigned() && !value.isFloating() && elementSize_ < 8)
            value.setPayload(value.payload() & ((std::uint64_t(1) << (8 * elementSize_)) - 1));
        return e->textOf(value);
    }
    if (isCommCode(calibration)) {
        if (raw.payload() == 0)
            return korr::translate("Empty");
        // An element size outside 1 to 8 is treated as 4 bytes, here and in textToRaw; the two
        // must agree for a text to read back as the same code.
        const unsigned width = elementSize_ >= 1 && elementSize_ <= 8 ? elementSize_ : 4;
        const std::uint64_t widthMask =
            width >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * width)) - 1;
        const EcuComCode code = Var(raw.payload() & widthMask, width).toComCode();
        if (code.isValid() && vdf_) {
            if (EcuObject* target = vdf_->objectAtAddress(code.address())) {
                korr::String text = target->displayName(calibration);
                // The start address gets the bare name, so element 0 shows no index; an address
                // further in adds its element number.
                if (code.address() != target->baseAddress())
                    text += korr::String("[") +
                            korr::String(std::to_string(target->elementAt(code.address()))) + "]";
                return text;
            }
        }
    }
    if (PinNames* pins = pinNames(calibration)) {
        Var id = raw;
        if (const std::uint32_t type = rawType(calibration))
            id.convertTo(type);
        return pins->textOf(id.toInt32());
    }
    const Var real = realFromRaw(raw, calibration);
    if (real.isUndefined())
        return korr::String();
    if (UserScalar* source = scalingSource(calibration); source && source->scales()) {
        if (std::optional<korr::String> text = source->modeText(real))
            return *text;
        if (source->formatter())
            return source->formatValue(real);
        // -1 leaves the choice to formatRealWithDecimals, which tries this object's formatter
        // first and then its decimals.
        if (source->isFloatingPoint(calibration))
            return formatRealWithDecimals(real, -1, calibration);
    }
    // A scaling source that neither formats nor is floating point leaves
    // the text to the object's own format, as if it had none.
    if (formatter_)
        return formatWithFormatter(real, calibration);
    if (isFloatingPoint(calibration))
        return formatRealWithDecimals(real, decimals(calibration), calibration);
    if (isBit(calibration))
        return isZeroValue(real) ? korr::translate("Off") : korr::translate("On");
    switch (displayMode_) {
    case 0:
        // Rounded to a whole number and printed as an integer, so 2.6 shows as 3, with no fraction
        // or exponent.
        if (real.isFloating())
            return Var::ofInt64(truncateToInt64(korr::round(real.toDouble()))).toString();
        return real.toString();
    case 1:
    case 2: {
        Var shown = real;
        const std::uint32_t type = rawType(calibration);
        // Rounding comes before the conversion to an integer type, so 2.9 shows as 3 whatever that
        // conversion does with a fraction.
        if (!(type & VarType::FloatingBit))
            shown = roundedFloating(shown);
        if (type)
            shown.convertTo(type);
        return shown.toString();
    }
    default:
        return korr::String();
    }
}

// Follows rawToText in trying the special kinds before numbers. Where a text is rejected, ok turns
// false and the result is undefined, so callers must look at ok before they use the value.
Var ComType::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    ok = true;
    const std::uint32_t type = rawType(calibration);
    if (Enumeration* e = enumeration(calibration)) {
        Var value;
        if (!e->valueOf(text, value)) {
            ok = false;
            return Var();
        }
        // isFloatingPoint is false for an object with an enumeration, so a floating entry value is
        // rounded here before it takes the raw type.
        if (value.isFloating() && !isFloatingPoint(calibration))
            value = roundedFloating(value);
        return type ? value.convertedTo(type) : value;
    }
    const unsigned width = elementSize_ >= 1 && elementSize_ <= 8 ? elementSize_ : 4;
    if (isBit(calibration)) {
        if (text.empty()) {
            ok = false;
            return Var();
        }
        const wchar_t first = text[0];
        // Anything that is not empty and not recognised as off means on: "OFF", "no" and "0" are
        // off, "1" and "yes" are on.
        const bool off = text.lower() == "off" || first == L'N' || first == L'n' || first == L'0';
        if (type == VarType::Bool)
            return Var(off ? 0 : 1, VarType::Bool);
        // On sets every bit of the mask: mask 0x08 gives raw 8. Without a mask it is 1.
        return Var(off ? 0 : (mask_ ? mask_ : 1), width);
    }
    if (isCommCode(calibration) && vdf_) {
        if (VdfItem* item = vdf_->findItem(text)) {
            if (EcuObject* object = item->asEcuObject()) {
                // A reference that has no comm code (std::domain_error), or a code that the
                // width's encoder does not return, is no failure yet: the text goes on to be read
                // as a number.
                try {
                    const EcuComCode code = EcuComCode::fromDataRef(object->wholeDataRef());
                    std::optional<std::uint32_t> encoded;
                    if (width == 2)
                        encoded = code.encode16();
                    else if (width == 3)
                        encoded = code.encode24();
                    else
                        encoded = code.encode32();
                    if (encoded)
                        return Var(*encoded, type ? type : width);
                } catch (const std::domain_error&) {
                }
            }
        }
    }
    if (isSwitchInput() || isPwmSelector() || isAnalogInput() || isOutputPin()) {
        // A pin name first; 0 is also the id of the models' first row
        // ("Unassigned", "Always OFF"), which reads the same as a number.
        if (PinNames* pins = pinNames(calibration))
            if (const std::int32_t id = pins->idOf(text))
                return Var::ofInt32(id);
        bool read = false;
        const std::int32_t value = text.toInt(&read, 10);
        return Var::ofInt32(read ? value : 0);
    }
    korr::String digits;
    const int base = korr::detectNumberBase(text, &digits);
    // Binary and hexadecimal digits are the raw bits themselves in display mode 0 and skip the
    // scaling. In the other modes they are a real value: hexadecimal 1F is 31 and still goes
    // through rawFromReal. Digits that cannot be read fall through to the typed parse below.
    if ((base == 2 || base == 16) && !digits.empty()) {
        bool read = false;
        const std::uint64_t bits = digits.toUInt64(&read, base);
        if (read) {
            Var raw(bits, type ? type : VarType::UInt64);
            if (displayMode_ != 0)
                raw = rawFromReal(raw, calibration);
            return raw;
        }
    }
    bool read = false;
    const Var real = Var::fromTypedRest(text, realType(), &read);
    if (!read) {
        ok = false;
        return Var();
    }
    return rawFromReal(real, calibration);
}

korr::String ComType::formatRaw(const Var& raw, int decimals, ICalibration* calibration)
{
    return formatRealWithDecimals(realFromRaw(raw, calibration), decimals, calibration);
}

korr::String ComType::formatRealWithDecimals(const Var& real, int decimals,
                                             ICalibration* calibration)
{
    if (real.isUndefined())
        return korr::String();
    // Negative decimals mean "choose for me", and only then does the formatter apply; a count of 0
    // or more bypasses it.
    if (decimals < 0 && formatter_)
        return formatWithFormatter(real, calibration);
    if (!real.isDouble() && !real.isFloat())
        return real.toString();
    if (decimals < 0) {
        // An option takes its decimals from the distance between this value and that of the next
        // raw value, so the text is fine enough to tell neighbours apart by their step.
        if (objectId() == VdfObjectId::Option) {
            const Var step = realStep(rawFromReal(real, calibration), calibration);
            decimals = decimalsForStep(step.toDouble());
        } else {
            decimals = this->decimals(calibration);
        }
    }
    const double value = real.toDouble();
    // Infinities and NaN have no decimals to print, so they take the text of Var.
    if (!std::isfinite(value))
        return real.toString();
    // Room for the longest result: a sign, 309 digits of the largest double, the point and 17
    // decimals make 328 characters, plus the terminator. The cap of 17 below keeps this true, so
    // raising it means enlarging the buffer.
    std::string text(std::size_t(340), '\0');
    const int n = std::snprintf(text.data(), text.size(), "%.*f", std::min(decimals, 17), value);
    // The count from snprintf leaves out the terminator; the resize cuts the unused zeros, and an
    // error gives an empty text.
    text.resize(n > 0 ? std::size_t(n) : 0);
    return korr::String(text);
}

korr::String ComType::formatReal(const Var& real, ICalibration* calibration)
{
    // The detour through raw shows the value as the object would hold it, not the exact number
    // passed in.
    return rawToText(rawFromReal(real, calibration), calibration);
}

korr::String ComType::formatWithFormatter(const Var& real, ICalibration* calibration)
{
    Var value = real;
    // Formats other than decimal get an integer, of a type chosen to span minimum to maximum.
    // formatter_ is used here without a test, so callers must check it first, as both do.
    if (formatter_->mode() != NumberFormat::Mode::Decimal && value.isFloating() &&
        !isFloatingPoint(calibration))
        value.convertTo(
            integerTypeForRange(minimum(calibration).toDouble(), maximum(calibration).toDouble()));
    return formatter_->format(value);
}

void ComType::setFormatText(const korr::String& text)
{
    formatText_ = text;
    rebuildFormatter();
}

void ComType::rebuildFormatter()
{
    if (formatText_.empty())
        formatter_.reset();
    else
        formatter_.emplace(formatText_);
}

int ComType::decimals(ICalibration* calibration)
{
    // The formatter's digits win even for a bit, in line with rawToText, which asks the formatter
    // before it shows Off or On.
    if (formatter_)
        return formatter_->fractionDigits();
    if (isBit(calibration))
        return 0;
    return MetaObject::decimals(calibration);
}

korr::String ComType::describeRange(ICalibration* calibration)
{
    if (Enumeration* e = enumeration(calibration))
        return e->describe();
    if (isBit(calibration))
        return korr::translate("Off or On");
    return formatReal(minimum(calibration), calibration) + korr::String(" to ") +
           formatReal(maximum(calibration), calibration);
}

Var ComType::realStep(const Var& raw, ICalibration* calibration)
{
    const std::uint32_t type = rawType(calibration);
    // An undefined raw value starts from 0. With a scale of 0.1, raw 10 and 11 give 1.0 and 1.1, a
    // step of 0.1; fabs keeps the step positive for a falling scale. Where either end has no real
    // value the step is 1.
    const Var base = raw.isDefined() ? (type ? raw.convertedTo(type) : raw) : Var(0, type);
    const Var next = base.isFloating() ? base + Var::ofDouble(1.0) : base + Var::ofInt32(1);
    const Var a = convertToReal(base, calibration);
    const Var b = convertToReal(next, calibration);
    if (a.isUndefined() || b.isUndefined())
        return Var::ofUInt32(1);
    return Var::ofDouble(std::fabs(b.toDouble() - a.toDouble()));
}

// A floating-point raw type spans its width's whole range, which no real
// value nears (and whose text is far too wide for a cell): raw limits given
// to such a value narrow it. Integer types keep the range of their field.
void ComType::limitedRawRange(Var& low, Var& high, ICalibration* calibration)
{
    rawRange(low, high, calibration);
    if (!low.isFloating() || !high.isFloating())
        return;
    // A limit can only narrow the range: -40 replaces a low of -3.4e38, while a limit outside the
    // type's range is ignored, as is one that is unset or undefined.
    if (validMin_.isSet && validMin_.value.isDefined() && validMin_.value > low)
        low = Var::ofDouble(validMin_.value.toDouble());
    if (validMax_.isSet && validMax_.value.isDefined() && validMax_.value < high)
        high = Var::ofDouble(validMax_.value.toDouble());
}

Var ComType::maximum(ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    // Puts both counters in one number: change count 7 and revision 3 give 458755. A change in
    // either misses the cache and computes the range again.
    const std::int64_t count = changeCountOf(cal) * 65536 + (vdf_ ? vdf_->scalingRevision() : 0);
    if (maximumChangeCount_ == count)
        return cachedMaximum_;
    Var result;
    // Such an object has no scaling to derive limits from, so its largest actual value is used.
    // Undefined sites are skipped; if no site is defined, the result stays undefined and is cached
    // like that.
    if (!scalingFlag(cal) && axisCount(cal) > 0) {
        for (int i = 0; i < siteCount(cal); ++i) {
            const Var v = getReal(i, cal);
            if (v.isDefined() && (result.isUndefined() || v > result))
                result = v;
        }
    } else if (Enumeration* e = enumeration(cal)) {
        result = e->largest();
    } else if (functionTable_) {
        result = functionTable_->highReal();
    } else {
        Var low, high;
        limitedRawRange(low, high, cal);
        // A negative scale turns the range round, so the lowest raw value gives the highest real
        // one: raw 0 to 255 with scale -0.5 and offset 100 runs from 100 down to -27.5, and the
        // maximum comes from raw 0.
        const bool negative = m_ < Var::ofInt32(0) || (d_.isDefined() && d_ < Var::ofInt32(0));
        result = realFromRaw(negative ? low : high, cal);
    }
    cachedMaximum_ = result;
    maximumChangeCount_ = count;
    return result;
}

Var ComType::minimum(ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    const std::int64_t count = changeCountOf(cal) * 65536 + (vdf_ ? vdf_->scalingRevision() : 0);
    if (minimumChangeCount_ == count)
        return cachedMinimum_;
    Var result;
    if (!scalingFlag(cal) && axisCount(cal) > 0) {
        for (int i = 0; i < siteCount(cal); ++i) {
            const Var v = getReal(i, cal);
            if (v.isDefined() && (result.isUndefined() || v < result))
                result = v;
        }
    } else if (Enumeration* e = enumeration(cal)) {
        result = e->smallest();
    } else if (functionTable_) {
        result = functionTable_->lowReal();
    } else {
        Var low, high;
        limitedRawRange(low, high, cal);
        // The mirror of maximum(): in a falling scale the high raw end gives the minimum. Both
        // methods have to use the same test, or the two limits would come from the same end.
        const bool negative = m_ < Var::ofInt32(0) || (d_.isDefined() && d_ < Var::ofInt32(0));
        result = realFromRaw(negative ? high : low, cal);
    }
    cachedMinimum_ = result;
    minimumChangeCount_ = count;
    return result;
}

void ComType::realRange(Var& minimum, Var& maximum, int flag, ICalibration* calibration)
{
    // The stored pair is not tied to the change count: with a non-zero flag it is returned until
    // resetCache or setRawRange clears it, or a call with flag 0 replaces it. This keeps a
    // displayed range steady while values are edited.
    if (flag && storedMinimum_.isDefined() && storedMaximum_.isDefined()) {
        minimum = storedMinimum_;
        maximum = storedMaximum_;
        return;
    }
    minimum = this->minimum(calibration);
    maximum = this->maximum(calibration);
    storedMinimum_ = minimum;
    storedMaximum_ = maximum;
}

void ComType::viewRange(Var& minimum, Var& maximum, ICalibration* calibration)
{
    // Both view limits must be set; one alone is ignored and the real range is used for both ends.
    if (viewMin_.isSet && viewMax_.isSet) {
        minimum = viewMin_.value;
        maximum = viewMax_.value;
        return;
    }
    realRange(minimum, maximum, 1, calibration);
}

MetaObject* ComType::commCodeTarget(int element, ICalibration* calibration)
{
    const EcuComCode code = getRaw(element, nullptr, calibration).toComCode();
    if (!code.isValid() || !vdf_)
        return nullptr;
    // The last target is tried before the definition is searched. For an object at 0x200 that
    // spans 16 bytes, codes 0x200 to 0x20F are answered from here; end() itself is already
    // outside.
    if (commCodeTarget_) {
        const EcuDataRef ref = commCodeTarget_->wholeDataRef(calibration);
        if (ref.hasAddress() && code.address() >= ref.address && code.address() < ref.end())
            return commCodeTarget_;
    }
    commCodeTarget_ = vdf_->objectAtAddress(code.address());
    return commCodeTarget_;
}

Var ComType::adjustRaw(const Var& raw, double amount)
{
    return EcuObject::adjustRaw(raw, amount);
}

Var ComType::adjustReal(const Var& real, double amount)
{
    // The meaning of amount depends on the kind: entries to move for an enumeration, ignored for a
    // bit, which just toggles, a single raw adjustment for floating or masked values, and a count
    // of visible changes for the rest.
    if (Enumeration* e = enumeration())
        return e->step(real, static_cast<int>(std::lround(amount)));
    if (isBit())
        return isZeroValue(real) ? Var::ofInt32(1) : Var::ofInt32(0);
    if (isFloatingPoint() || masked_)
        return realFromRaw(adjustRaw(rawFromReal(real), amount));
    Var raw = rawFromReal(real);
    if (raw.isUndefined())
        return real;
    // std::clamp lets NaN through and std::lround has no defined result for it, so it is turned
    // away first.
    if (std::isnan(amount))
        return real;
    // At most a million steps: enough for any edit, and no overflow below.
    const long steps = std::lround(std::clamp(amount, -1e6, 1e6));
    const double direction = steps < 0 ? -1.0 : 1.0;
    Var shown = realFromRaw(raw);
    // One step lasts until the real value changes. If raw 8 and 9 both show 2 and raw 10 shows 3,
    // a step up from 8 ends at 10. With 0 steps the loop is skipped and the value comes back as
    // its raw form represents it.
    for (long s = 0; s < std::labs(steps); ++s) {
        for (int tries = 0; tries < 65535; ++tries) {
            const Var next = adjustRaw(raw, direction);
            // An unchanged raw value means adjustRaw can go no further, so the last value reached
            // is the answer.
            if (next.isIdentical(raw))
                return shown;
            raw = next;
            const Var nextReal = realFromRaw(raw);
            if (!(nextReal == shown)) {
                shown = nextReal;
                break;
            }
        }
    }
    return shown;
}

void ComType::resetCache()
{
    dropConverters();
    // -2 marks the caches as empty; -1 is already the count that changeCountOf gives without a
    // calibration.
    minimumChangeCount_ = maximumChangeCount_ = -2;
    storedMinimum_ = storedMaximum_ = Var();
    commCodeTarget_ = nullptr;
}

void ComType::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    EcuObject::renumber(kind, oldIndex, newIndex);
    if (kind == IndexKind::UserScalar)
        remapScalingSource(oldIndex, newIndex);
    else if (kind == IndexKind::Enumeration)
        remapEnumeration(oldIndex, newIndex);
}

void ComType::remapScalingSource(std::int32_t oldIndex, std::int32_t newIndex)
{
    // An unset index is -1, so without the second test a call with -1 would give a source to every
    // object that has none. A negative new index detaches the object from its source.
    if (scalingSourceIndex_ == oldIndex && oldIndex >= 0) {
        scalingSourceIndex_ = newIndex < 0 ? -1 : newIndex;
        resetCache();
    }
}

void ComType::remapEnumeration(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (enumerationIndex_ == oldIndex && oldIndex >= 0) {
        enumerationIndex_ = newIndex < 0 ? -1 : newIndex;
        dropConverters();
    }
}

void ComType::setMask(std::uint64_t mask)
{
    EcuObject::setMask(mask);
    // adjustReal reads this flag to adjust a masked value in one go, without searching for the
    // next visible change.
    masked_ = mask != 0;
    dropConverters();
}

void ComType::setScale(const Var& m)
{
    m_ = m;
    // scaledToRaw calculates with this double copy, so m_ and mDouble_ must change together; the
    // same holds for the offset.
    mDouble_ = m.toDouble();
    resetCache();
}

void ComType::setOffset(const Var& c)
{
    c_ = c;
    cDouble_ = c.toDouble();
    resetCache();
}

void ComType::setDenominator(const Var& d)
{
    // An undefined denominator means there is none: scaledToRaw multiplies only by a defined one.
    d_ = d;
    resetCache();
}

void ComType::setScalingSourceIndex(std::int32_t index)
{
    scalingSourceIndex_ = index < 0 ? -1 : index;
    resetCache();
}

void ComType::setDefault(const Var& value)
{
    // Sets the first default only; defaults of further elements stay as they are.
    if (defaults_.empty())
        defaults_.push_back(value);
    else
        defaults_.front() = value;
}

void ComType::setValidRange(const RangeValue& minimum, const RangeValue& maximum)
{
    validMin_ = minimum;
    validMax_ = maximum;
}

double ComType::scaledToRaw(double physical) const
{
    // A filled function table replaces the linear scaling altogether. Otherwise offset -40 and
    // scale 0.5 turn 20 into (20 + 40) / 0.5 = 120, and a denominator of 10 makes that 1200.
    if (functionTable_ && !functionTable_->empty())
        return functionTable_->inverse(Var::ofDouble(physical)).toDouble();
    // With a scale of 0 every raw value has the same real value, so there is no inverse; callers
    // get NaN and have to expect it.
    if (mDouble_ == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    double raw = (physical - cDouble_) / mDouble_;
    if (d_.isDefined())
        raw *= d_.toDouble();
    return raw;
}

void ComType::setRawRange(double minimum, double maximum)
{
    validMin_ = {Var::ofDouble(minimum), true};
    validMax_ = {Var::ofDouble(maximum), true};
    // limitedRawRange reads these limits, so ranges computed earlier no longer hold. The
    // converters are kept, as the scaling itself is unchanged.
    minimumChangeCount_ = maximumChangeCount_ = -2;
    storedMinimum_ = storedMaximum_ = Var();
}

void ComType::setExtendedRawRange(double minimum, double maximum)
{
    extendedMin_ = {Var::ofDouble(minimum), true};
    extendedMax_ = {Var::ofDouble(maximum), true};
}

void ComType::setPhysicalMin(double value)
{
    viewMin_ = {Var::ofDouble(value), true};
}

void ComType::setPhysicalMax(double value)
{
    viewMax_ = {Var::ofDouble(value), true};
}

void ComType::setViewRange(const RangeValue& minimum, const RangeValue& maximum)
{
    viewMin_ = minimum;
    viewMax_ = maximum;
}

PinNames* ComType::pinNames(ICalibration* calibration) const
{
    ICalibration* cal = resolve(calibration);
    if (!cal)
        return nullptr;
    // The first kind that matches decides. The namespace is spelled out because this method hides
    // the free function of the same name.
    if (isSwitchInput())
        return vellora::pinNames(*cal, PinKind::SwitchInput);
    if (isPwmSelector())
        return vellora::pinNames(*cal, PinKind::PwmSelector);
    if (isAnalogInput())
        return vellora::pinNames(*cal, PinKind::AnalogInput);
    if (isOutputPin())
        return vellora::pinNames(*cal, PinKind::OutputPin);
    return nullptr;
}

bool ComType::inputKind(int which, const char* attributeName) const
{
    // A negative entry means not yet known; 0 and 1 are kept answers and are not worked out again.
    // The index picks the kind: 0 switch input, 1 PWM, 2 analog input, and any other value output
    // pin.
    if (inputKinds_[which] < 0) {
        bool answer = false;
        const korr::String key(attributeName);
        if (hasAttribute(key)) {
            const korr::String value = attribute(key);
            bool read = false;
            // An attribute that is present settles the matter: if it is empty or cannot be read as
            // a boolean the answer is false, and the extension is not asked.
            answer = !value.empty() && korr::parseBool(value, &read) && read;
        } else {
            // Without an attribute of its own the definition extension's
            // option filter of that kind decides. Until the calibration has
            // an extension the answer is false and is not kept.
            ICalibration* cal = calibration();
            const std::shared_ptr<EcuDefExtension> extension =
                cal ? cal->ecuDefExtension() : nullptr;
            if (!extension)
                return false;
            switch (which) {
            case 0:
                answer = extension->isSwitchInputOption(*this);
                break;
            case 1:
                answer = extension->isPwmOption(*this);
                break;
            case 2:
                answer = extension->isA2dOption(*this);
                break;
            default:
                answer = extension->isOutPinOption(*this);
                break;
            }
        }
        inputKinds_[which] = answer ? 1 : 0;
    }
    return inputKinds_[which] == 1;
}

} // namespace vellora
