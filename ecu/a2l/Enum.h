#pragma once
// Enumerated values. EnumBase is the base of every value taken from a closed
// set of keywords; name() gives the keyword of the current value (empty when
// none is set). Enum (type code 0x2000) is the generic one of A2ML
// declarations: it reads one identifier, and its enumerator looks the name up
// and sets the number with set(); value() raises A2L::EnumValueNotSet when
// none was set. The fixed sets of the keyword parameters are in
// BuiltInEnum.h. Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/Terminal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace A2L {

class EnumBase : public Terminal
{
public:
    using Terminal::Terminal;
    virtual std::string_view name() const = 0;
};

class Enum : public EnumBase
{
public:
    static constexpr std::uint16_t kKind = 0x2000;

    explicit Enum(Object* parent) : EnumBase(parent, kKind) {}

    // Reads one identifier (1001 when there is none); the name is looked up
    // by the caller with set().
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    std::string_view name() const override { return text_; }

    const std::string& text() const { return text_; }
    bool hasValue() const { return hasValue_; }
    std::int64_t value() const
    {
        if (!hasValue_)
            throw EnumValueNotSet(text_);
        return value_;
    }
    void set(std::int64_t value)
    {
        value_ = value;
        hasValue_ = true;
    }

private:
    std::string text_;
    std::int64_t value_ = 0;
    bool hasValue_ = false;
};

} // namespace A2L
