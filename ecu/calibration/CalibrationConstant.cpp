#include "ecu/calibration/CalibrationConstant.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace vellora {

namespace calibration_constant {

enum class NumberKind
{
    Unsigned,
    Signed,
    Floating,
};

struct NumberType
{
    std::string_view text;
    std::size_t size;
    NumberKind kind;
};

constexpr NumberType kNumberTypes[] = {
    {"int8", 1, NumberKind::Signed},     {"uint8", 1, NumberKind::Unsigned},
    {"int16", 2, NumberKind::Signed},    {"uint16", 2, NumberKind::Unsigned},
    {"int32", 4, NumberKind::Signed},    {"uint32", 4, NumberKind::Unsigned},
    {"int64", 8, NumberKind::Signed},    {"uint64", 8, NumberKind::Unsigned},
    {"float", 4, NumberKind::Floating},  {"double", 8, NumberKind::Floating},
};

const NumberType* numberType(std::string_view text)
{
    for (const NumberType& type : kNumberTypes)
        if (type.text == text)
            return &type;
    return nullptr;
}

std::string numberText(const NumberType& type, const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t raw = 0;
    for (std::size_t i = type.size; i-- > 0;)
        raw = (raw << 8) | bytes[i];
    char buffer[64];
    std::to_chars_result result{};
    switch (type.kind) {
    case NumberKind::Unsigned:
        result = std::to_chars(buffer, buffer + sizeof buffer, raw);
        break;
    case NumberKind::Signed: {
        // Sign-extend from the type's width.
        const unsigned shift = unsigned(64 - 8 * type.size);
        const auto value = std::int64_t(raw << shift) >> shift;
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
        break;
    }
    case NumberKind::Floating:
        if (type.size == 4)
            result = std::to_chars(buffer, buffer + sizeof buffer,
                                   std::bit_cast<float>(std::uint32_t(raw)));
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<double>(raw));
        break;
    }
    return std::string(buffer, result.ptr);
}

} // namespace calibration_constant

CalibrationConstant::CalibrationConstant(std::vector<std::uint8_t> value, korr::String name,
                                         std::string typeText)
    : value_(std::move(value)), name_(std::move(name)), typeText_(std::move(typeText))
{}

CalibrationConstant CalibrationConstant::fromText(const korr::String& name,
                                                  const korr::String& value)
{
    const std::string utf8 = value.toUtf8();
    return CalibrationConstant(std::vector<std::uint8_t>(utf8.begin(), utf8.end()), name,
                               "string");
}

korr::String CalibrationConstant::valueText() const
{
    using namespace calibration_constant;
    if (const NumberType* type = numberType(typeText_)) {
        if (value_.size() != type->size)
            return {};
        return korr::String::fromUtf8(numberText(*type, value_));
    }
    const auto end = std::find(value_.begin(), value_.end(), std::uint8_t(0));
    return korr::String::fromUtf8(std::vector<std::uint8_t>(value_.begin(), end));
}

} // namespace vellora
