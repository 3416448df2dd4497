#pragma once
// Reading the numbers of a firmware package's JSON: every conversion to a
// smaller unsigned type goes through the checked narrowing korr::narrow_cast,
// which throws korr::narrow_cast_error when the value does not fit exactly
// (for a double: when it is not a whole number in range). A boolean gives 0
// or 1, a string is read as an integer, null, arrays and objects give no
// value. Optional members are read by name: a missing member, or one that
// gives no value, leaves the target unset.
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/json/JsonValue.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellora::pgmjson {

template <class T>
T narrowNumber(const korr::JsonNumber& n)
{
    switch (n.kind) {
    case korr::JsonNumber::Floating:
        return korr::narrow_cast<T>(n.d);
    case korr::JsonNumber::Signed:
        return korr::narrow_cast<T>(n.i);
    case korr::JsonNumber::Unsigned:
        return korr::narrow_cast<T>(n.u);
    default:
        throw std::logic_error("JsonNumber: Unhandled type");
    }
}

// The value as T, or none; narrowing errors and bad strings throw.
template <class T>
std::optional<T> toNumber(const korr::JsonValue& v)
{
    switch (v.type()) {
    case korr::JsonValue::Bool:
        return T(v.boolValue() ? 1 : 0);
    case korr::JsonValue::Number:
        return narrowNumber<T>(v.number());
    case korr::JsonValue::String: {
        const std::string& s = v.string();
        std::size_t used = 0;
        const long long value = std::stoll(s, &used, 0);
        if (used != s.size())
            throw std::invalid_argument("not an integer: " + s);
        return korr::narrow_cast<T>(value);
    }
    case korr::JsonValue::Null:
    case korr::JsonValue::Array:
    case korr::JsonValue::Object:
        return std::nullopt;
    default:
        throw korr::JsonUnhandledType();
    }
}

template <class T>
void readOptional(const korr::JsonValue& object, std::string_view key, std::optional<T>& target)
{
    auto it = object.find(key);
    if (it == object.members().end())
        return;
    try {
        if (auto value = toNumber<T>(it->value))
            target = value;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

inline std::string readText(const korr::JsonValue& object, std::string_view key)
{
    auto it = object.find(key);
    return it != object.members().end() && it->value.isString() ? it->value.string()
                                                                  : std::string();
}

inline bool readBool(const korr::JsonValue& object, std::string_view key)
{
    auto it = object.find(key);
    return it != object.members().end() && it->value.isBool() && it->value.boolValue();
}

} // namespace vellora::pgmjson
