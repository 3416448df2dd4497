#pragma once
// The 24 closed keyword sets of A2L parameters (DataType, ByteOrder, ...),
// one class each, made from the table in EnumTable.inc. A value is 0 while no
// keyword is set, else the 1-based position of its keyword in the class's
// list (DataType FLOAT32_IEEE is 10); keywords compare byte for byte.
//
// Reading takes one identifier: a word the class does not list sets 0,
// reports 2003 ("symbol: ident, value: <word>") at the word and keeps it in
// the token list; another token kind reports 1001 and leaves the value as it
// was. Writing passes a value read from the text (renaming its token when a
// program set another value) and inserts the keyword of a value made in
// memory; such a value still 0 raises A2L::EnumValueNotSet with the class
// name ("A2L::EnumValueNotSet: DataType"). Single-threaded.
#include "ecu/a2l/Enum.h"

#include <cstdint>
#include <string_view>

namespace A2L {

struct EnumInfo
{
    const char* className;
    const char* const* keywords;
    std::uint32_t count;
};

class BuiltInEnum : public EnumBase
{
public:
    // The keyword of the value; empty for 0 or a value outside the list.
    std::string_view name() const override;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    virtual const EnumInfo& info() const = 0;
    // The position of a keyword in the list (from 1); 0 when it is none.
    std::uint32_t lookup(std::string_view keyword) const;

    std::uint32_t value = 0;

protected:
    BuiltInEnum(Object* parent, std::uint16_t kind) : EnumBase(parent, kind) {}
};

#define A2L_ENUM(Name, code, ...)                                                                  \
    class Name final : public BuiltInEnum                                                          \
    {                                                                                              \
    public:                                                                                        \
        static constexpr std::uint16_t kKind = code;                                               \
        static const EnumInfo kInfo;                                                               \
        explicit Name(Object* parent) : BuiltInEnum(parent, kKind) {}                              \
        const EnumInfo& info() const override { return kInfo; }                                    \
    };
#include "ecu/a2l/EnumTable.inc"
#undef A2L_ENUM

} // namespace A2L
