#pragma once
// An enumeration value read from an identifier against a table of names and
// values (an A2ML enum). value() raises A2L::EnumValueNotSet when the name was
// not in the table. Single-threaded.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/Terminal.h"

#include <cstdint>
#include <string>

namespace A2L {

class Enum : public Terminal
{
public:
    static constexpr std::uint16_t kKind = 0x2000;

    explicit Enum(Object* parent) : Terminal(parent, kKind) {}

    // Reads one identifier (1001 when there is none); the name is looked up
    // by the caller with set().
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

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
