#pragma once
// The base of every object of the A2L model: keywords, their parameters
// (terminals), the containers that hold optional and repeated children, A2ML
// classes and values.
//
// kind is the object's 16-bit kind code (top four bits the category: 0x0xxx
// terminals, 0x1xxx numbers, 0x2xxx enumerations, 0x3xxx structures, 0x4xxx
// tagged keywords, 0x5xxx block keywords, 0x6001 Array, 0x6002 List, 0x6003
// Ptr, 0x7xxx A2ML); elementKind is a container's element kind, 0xFFFF for
// everything else. token is the object's first token (null when made in
// memory) and sourceText its first character. parent is the keyword object
// (or file) that owns the object, never a container. Objects read themselves
// with parse and write themselves back with write through a TokenCursor.
// Single-threaded.
#include "ecu/a2l/TokenList.h"

#include <cstdint>

namespace A2L {

class TokenCursor;

class Object
{
public:
    static constexpr std::uint16_t kNoElement = 0xFFFF;

    Object(Object* parent, std::uint16_t kind, std::uint16_t elementKind = kNoElement)
        : kind(kind), elementKind(elementKind), parent(parent)
    {}
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;

    // The child at `index`, or null (containers compare indices unsigned).
    virtual Object* child(int index) const
    {
        (void)index;
        return nullptr;
    }
    virtual void parse(TokenCursor& cursor) = 0;
    virtual void write(TokenCursor& cursor) = 0;
    virtual ~Object() = default;

    // Records the object's first token.
    void attach(Token first);

    std::uint16_t kind;
    std::uint16_t elementKind;
    const char* sourceText = nullptr;
    Token token;
    Object* parent;
    // The separator mode identifiers and strings hand to the cursor after
    // writing a new token.
    int separatorAfter = 0;
};

} // namespace A2L
