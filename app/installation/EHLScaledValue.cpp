/*
 * Converts between the raw number of an engine history log and the text or number a user sees.
 * Reading goes from the raw value through the bound object to a physical value, and setText goes
 * the opposite way and ends in setRaw8 or setRaw16. Both setters finish in bindRaw, which gives
 * the value the object's raw type.
 */
#include "app/installation/EHLScaledValue.h"

#include "core/foundation/base/Exception.h"
#include "ecu/objects/MetaObject.h"

namespace txcore {

namespace {

using vellora::Var;
namespace VarType = vellora::VarType;

// The object's physical value of a raw value; with `difference` less the
// physical value of raw 0.
Var physical(vellora::MetaObject& object, const Var& raw, bool difference)
{
    const Var real = object.realFromRaw(raw);
    if (!difference)
        return real;
    // Raw 0 takes the same type as the raw value. With a conversion of 0.5 * raw + 10, raw 4 gives
    // 12 - 10 = 2.
    return real - object.realFromRaw(Var(0, raw.type()));
}

} // namespace

korr::String EHLScaledValue::text() const
{
    vellora::MetaObject* target = object.get();
    if (!target)
        return value.toString();
    if (isWidth)
        return korr::toString(scaledNumber());
    return target->rawToText(value);
}

double EHLScaledValue::scaledNumber() const
{
    vellora::MetaObject* target = object.get();
    const Var number = target ? physical(*target, value, isWidth) : value;
    return number.toDouble();
}

// Each branch only fills the local raw value, and the stored one is replaced after the error
// check, so a failed entry changes nothing.
void EHLScaledValue::setText(const korr::String& text)
{
    vellora::MetaObject* target = object.get();
    Var raw;
    bool ok = true;
    if (!target) {
        raw = Var::fromString(text.trimmed());
        ok = raw.isDefined();
    } else if (isWidth) {
        const double difference = text.trimmed().toDouble(&ok);
        if (ok) {
            // Adds back what physical() took off: with 0.5 * raw + 10 a typed width of 2 becomes
            // 12, which converts to raw 4.
            const Var zero = target->realFromRaw(Var(0, value.type()));
            raw = target->rawFromReal(Var::ofDouble(difference) + zero);
            ok = raw.isDefined();
        }
    } else {
        raw = target->textToRaw(text.trimmed(), ok);
        ok = ok && raw.isDefined();
    }
    if (!ok)
        throw korr::Exception(
            korr::String(korr::translate("\"%0\" is not a valid value.")).arg(text));
    // The image holds one or two bytes: the raw value stays within them.
    const double number = raw.toDouble();
    // The limits are applied before the cast, as converting a double outside the target's range is
    // undefined. In one byte 300 is held to 255, -3 to 0, and 12.9 is cut to 12.
    const double highest = width_ == 1 ? 255.0 : 65535.0;
    const std::uint16_t held = number <= 0.0       ? 0
                               : number >= highest ? std::uint16_t(highest)
                                                   : std::uint16_t(number);
    if (width_ == 1)
        setRaw8(std::uint8_t(held));
    else
        setRaw16(held);
}

void EHLScaledValue::bindTo(vellora::MetaObject* target)
{
    object = target;
    bindRaw();
}

void EHLScaledValue::setRaw8(std::uint8_t raw)
{
    width_ = 1;
    // Starts from the image's plain unsigned type each time, so the type left by an earlier
    // binding plays no part.
    value = Var(raw, VarType::UInt8);
    bindRaw();
}

void EHLScaledValue::setRaw16(std::uint16_t raw)
{
    width_ = 2;
    value = Var(raw, VarType::UInt16);
    bindRaw();
}

std::uint8_t EHLScaledValue::raw8() const
{
    return std::uint8_t(value.payload() & 0xFFu);
}

std::uint16_t EHLScaledValue::raw16() const
{
    return std::uint16_t(value.payload() & 0xFFFFu);
}

void EHLScaledValue::bindRaw()
{
    vellora::MetaObject* target = object.get();
    if (!target)
        return;
    // A raw type of 0 also leaves the value as it is.
    const std::uint32_t type = target->rawType();
    // Floating raw types would change the number's bits; the image's
    // integer is kept as it is for them.
    if (type != 0 && !(type & VarType::FloatingBit))
        value.convertTo(type);
}

void registerEnum(korr::EnumRegistry<EHLVersionId>& registry)
{
    registry.setDefault(EHLVersionId::None);
    registry.add(EHLVersionId::V1, korr::String("0.01"));
    registry.add(EHLVersionId::V2, korr::String("0.02"));
}

korr::String ehlVersionName(EHLVersionId version)
{
    return korr::EnumRegistry<EHLVersionId>::instance().name(version);
}

EHLVersionId ehlVersionOf(const korr::String& name)
{
    return korr::EnumRegistry<EHLVersionId>::instance().value(name);
}

} // namespace txcore
