#pragma once
// vellora::CalibrationConstant: a named value that a calibration carries
// for itself (stored with it in its file) and hands to its definition
// extension as a system constant, by name and value text.
//
// The value is a byte string with a type text. The type texts "int8",
// "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "float"
// and "double" read the bytes as one number of that type, least significant
// byte first; the value text is the number in decimal (floating-point
// values in the shortest form that reads back the same), and empty when the
// byte count is not the type's size. Any other type text reads the bytes as
// UTF-8 text up to the first NUL byte.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

class CalibrationConstant
{
public:
    CalibrationConstant(std::vector<std::uint8_t> value, korr::String name, std::string typeText);
    // A text constant: the UTF-8 bytes of `value` with the type text "string".
    static CalibrationConstant fromText(const korr::String& name, const korr::String& value);

    const korr::String& name() const { return name_; }
    const std::string& typeText() const { return typeText_; }
    const std::vector<std::uint8_t>& bytes() const { return value_; }
    korr::String valueText() const;

    bool operator==(const CalibrationConstant& other) const = default;

private:
    std::vector<std::uint8_t> value_;
    korr::String name_;
    std::string typeText_;
};

} // namespace vellora
