/*
 * Reads and writes single settings through typed handles, replacing whatever does not fit the
 * handle's type with a default. Reads fetch the raw Variant through stored() and then test its
 * kind; writes pass through write(). Both helpers tolerate a missing store or an empty key, so the
 * handle methods need no checks of their own. Nothing is cached, so each read asks the store
 * again.
 */
#include "app/ports/PortSettingHandles.h"

#include "core/runtime/settings/Settings.h"

#include <cmath>
#include <limits>

namespace txcore {

korr::String portTypeName(int type)
{
    return korr::portTypeName(type);
}

PortType portTypeFromName(const korr::String& name)
{
    int type = korr::PortNone;
    if (!korr::portTypeFromName(name, type))
        return korr::PortNone;
    return PortType(type);
}

namespace {

// The empty Variant matches none of the kinds the callers accept, which leads them to their
// default.
korr::Variant stored(const korr::ISettings* store, const korr::String& key)
{
    if (!store || key.empty())
        return korr::Variant();
    return store->value(key);
}

void write(korr::ISettings* store, const korr::String& key, const korr::Variant& value)
{
    if (store && !key.empty())
        store->setValue(key, value);
}

// The integer a stored value holds: integer kinds, and doubles and floats
// that carry no fraction and fit in 64 bits.
bool integerOf(const korr::Variant& v, std::int64_t& out)
{
    using Kind = korr::Variant::Kind;
    // Texts and Booleans are not converted: a stored "5" is no integer here. On each false return,
    // out is left untouched.
    switch (v.kind()) {
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
        out = v.toInt64();
        return true;
    case Kind::UInt64: {
        const std::uint64_t u = v.toUInt64();
        // Values from 2^63 up would turn negative in the cast.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = std::int64_t(u);
        return true;
    }
    case Kind::Double:
    case Kind::Float: {
        // 3.0 yields 3, while 3.5 is refused because truncation changes it.
        const double d = v.toDouble();
        // 2^63 is exact as a double; the range test keeps the cast defined.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return false;
        out = std::int64_t(d);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::int64_t IntSetting::value() const
{
    std::int64_t out = 0;
    // The condition is evaluated before either branch, so out is already filled when it is read.
    return integerOf(stored(store_, key_), out) ? out : default_;
}

void IntSetting::setValue(std::int64_t value) const
{
    write(store_, key_, korr::Variant(static_cast<long long>(value)));
}

bool BoolSetting::value() const
{
    const korr::Variant v = stored(store_, key_);
    return v.isBool() ? v.toBool() : default_;
}

void BoolSetting::setValue(bool value) const
{
    write(store_, key_, korr::Variant(value));
}

double RealSetting::value() const
{
    const korr::Variant v = stored(store_, key_);
    double d = default_;
    std::int64_t i = 0;
    // Reals are taken first because integerOf would refuse 2.5. Integers beyond 2^53 may be
    // rounded when converted.
    if (v.isDouble() || v.isFloat())
        d = v.toDouble();
    else if (integerOf(v, i))
        d = double(i);
    return std::isfinite(d) ? d : default_;
}

void RealSetting::setValue(double value) const
{
    write(store_, key_, korr::Variant(value));
}

korr::String TextSetting::value() const
{
    const korr::Variant v = stored(store_, key_);
    return v.isString() || v.isUtf8String() ? v.toString() : default_;
}

void TextSetting::setValue(const korr::String& value) const
{
    write(store_, key_, korr::Variant(value));
}

korr::CanId CanIdSetting::value() const
{
    std::int64_t word = 0;
    // The range test must precede the cast: 0x100000200 would otherwise wrap to 0x200 and pass for
    // a real identifier.
    if (!integerOf(stored(store_, key_), word) || word < 0 || word > 0xFFFFFFFFLL)
        return default_;
    return korr::CanId(std::uint32_t(word));
}

void CanIdSetting::setValue(korr::CanId value) const
{
    write(store_, key_, korr::Variant(static_cast<long long>(value.value())));
}

PortType PortTypeSetting::value() const
{
    const korr::Variant v = stored(store_, key_);
    if (!v.isString() && !v.isUtf8String())
        return korr::PortNone;
    return portTypeFromName(v.toString());
}

void PortTypeSetting::setValue(int type) const
{
    // A number that is no port type is stored as "" and so reads back as PortNone.
    write(store_, key_, korr::Variant(portTypeName(type)));
}

} // namespace txcore
