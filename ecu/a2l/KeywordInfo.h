#pragma once
// The description of a keyword class that its generic reading and writing
// follow, and Composite, the base of the classes described so (blocks,
// keywords outside "/begin", flags and records).
//
// A KeywordInfo gives the keyword's text and type code, its form, the
// separator a newly written node puts before its first fixed parameter, the
// fixed parameters in order (each with how a repeated one runs), the
// optional-child slots in slot order, the child table (the slots' keyword
// names sorted by byte value, each with its slot) and, for MODULE, the order
// in which new children are written. The descriptions are constant data made
// at compile time from the keyword table (Keywords.h); Composite::child()
// answers parameters at 0, 1, ... and slots at kSlot + k from them.
// Single-threaded; the descriptions are immutable and may be shared.
#include "ecu/a2l/List.h"
#include "ecu/a2l/Node.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace A2L {

class Composite;
class Identifier;

namespace kw {

enum class Form : std::uint8_t
{
    Block,
    Keyword,
    Flag,
    Record,
};

// How a repeated fixed parameter reads its run: while the next token is an
// identifier, a number or a string; Values: identifiers that are not child
// keywords of the class.
enum class Run : std::uint8_t
{
    Single,
    Identifiers,
    Numbers,
    Strings,
    Values,
};

// Where a newly written node puts its first fixed parameter (the separator
// mode the writer takes up before it).
enum Layout : std::uint8_t
{
    NewLine = 0,
    KeywordLine = 1,
    AfterBlank = 1,
    None = 0,
};

enum Flags : std::uint8_t
{
    // An empty Conversion identifier is written as "NO_COMPU_METHOD".
    RepairConversion = 1,
    // The end of input does not end the block quietly: "/end" is required.
    EndAtInputEnd = 2,
    // New children are written in the order of writeOrder.
    OwnWriteOrder = 4,
};

struct Member
{
    // The parameter's label, or the child keyword of a slot.
    const char* name;
    Object* (*get)(const Object* owner);
    Run run;
    bool slot;
    bool many;
};

struct ChildEntry
{
    const char* name;
    std::uint8_t slot;
};

} // namespace kw

struct KeywordInfo
{
    // The keyword's text ("COMPU_TAB::VAL" for a record).
    const char* name;
    std::uint16_t code;
    kw::Form form;
    std::uint8_t firstSeparator;
    std::uint8_t flags;
    std::span<const kw::Member> params;
    std::span<const kw::Member> slots;
    // The slots' names in byte order.
    std::span<const kw::ChildEntry> children;
    // Child names in the order new children are written (OwnWriteOrder).
    std::span<const char* const> writeOrder;
    // Makes an empty object of the class (owned by the caller).
    Composite* (*make)(Object* parent);

    // The slot of a child keyword; -1 when the class has no such child.
    int findChild(std::string_view name) const;
};

class Composite : public Node
{
public:
    virtual const KeywordInfo& info() const = 0;
    const char* keyword() const { return info().name; }

    Object* child(int index) const override;
    // The slot of a child keyword (a Ptr or List), or null.
    Object* slot(std::string_view name) const;

    // Optional children in any order until a keyword the class does not know.
    void readChildren(TokenCursor& cursor);

protected:
    Composite(Object* parent, std::uint16_t kind) : Node(parent, kind) {}

    void readParameters(TokenCursor& cursor);
    // Stores "NO_COMPU_METHOD" into an empty Conversion (RepairConversion).
    void repairConversion();
    void writeParameters(TokenCursor& cursor);
    void writeChildren(TokenCursor& cursor);

private:
    bool runGoesOn(TokenCursor& cursor, kw::Run run) const;
};

} // namespace A2L
