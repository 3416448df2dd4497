#pragma once
// The classes an A2ML section declares (kind 0x7002), as a tree rooted in the
// A2ML keyword object: structs, tagged structs and unions, enums, blocks,
// tags, lists ("( member )*"), arrays and the predefined value types. A class
// reads one instance of itself from IF_DATA content with parse(instance,
// cursor), creating a child instance per member it reads; a class that
// refers to a named type delegates to it.
//
// Instance reading nests once per member level; a file whose classes refer to
// themselves could nest without end, so nesting beyond
// TokenCursor::kMaxDepth reports 1000 and fails. Class trees are owned by
// their A2ML object and live as long as the file. Single-threaded.
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/Node.h"
#include "ecu/a2l/Number.h"
#include "ecu/a2l/String.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace A2L {

class AmlInstance;

class AmlClass : public Node
{
public:
    static constexpr std::uint16_t kKind = 0x7002;

    enum ClassKind
    {
        RootKind = 0,
        BlockKind = 1,
        StructKind = 2,
        TaggedStructKind = 3,
        TaggedUnionKind = 4,
        EnumKind = 5,
        ValueKind = 6,
        CharArrayKind = 7,
        TagKind = 8,
        ListKind = 9,
        ArrayKind = 10,
    };

    AmlClass(AmlClass* parentClass, int classKind);

    using Node::parse;
    // 0 the tag, 1 the name, then the children.
    Object* child(int index) const override;
    // Classes are read by the A2ML parser: InternalError "Not implemented".
    void parse(TokenCursor& cursor) override;
    // Emits the declaration's tokens (a class read from the file keeps them).
    void write(TokenCursor& cursor) override;
    // Reads one instance; false when the content does not match.
    virtual bool parse(AmlInstance& instance, TokenCursor& cursor);
    // A class with a body (children; entries for an enum).
    virtual bool isDefinition() const { return !children.empty(); }

    // "root", "block", ... as messages print the kind.
    const char* kindName() const { return classKindName(classKind); }
    static const char* classKindName(int classKind);

    // The first child class, the member of blocks, tags, lists and arrays.
    AmlClass* member() const { return children.empty() ? nullptr : children.front().get(); }
    // Reads the member into a new child instance of `instance`.
    bool parseMember(AmlClass* member, AmlInstance& instance, TokenCursor& cursor);
    // Reads the instance through the referenced named type.
    bool parseReferenced(AmlInstance& instance, TokenCursor& cursor);

    int classKind;
    String tag;
    Identifier name;
    std::vector<std::unique_ptr<AmlClass>> children;
    AmlClass* referenced = nullptr;
    AmlClass* parentClass;
};

class AmlRoot : public AmlClass
{
public:
    // The root of an A2ML section's classes; `owner` is its A2ML keyword.
    explicit AmlRoot(Object* owner = nullptr) : AmlClass(nullptr, RootKind) { setParent(owner); }
    using AmlClass::parse;
    // InternalError "AmlRoot::parse unexpected".
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

// /begin TAG member /end TAG.
class AmlBlock : public AmlClass
{
public:
    explicit AmlBlock(AmlClass* parentClass) : AmlClass(parentClass, BlockKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

class AmlStruct : public AmlClass
{
public:
    explicit AmlStruct(AmlClass* parentClass) : AmlClass(parentClass, StructKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

// Shared by tagged structs and unions: one tagged member chosen by the
// current keyword.
class AmlTaggedBase : public AmlClass
{
public:
    using AmlClass::AmlClass;
    bool parseTagged(AmlInstance& instance, TokenCursor& cursor);
};

class AmlTaggedStruct : public AmlTaggedBase
{
public:
    explicit AmlTaggedStruct(AmlClass* parentClass) : AmlTaggedBase(parentClass, TaggedStructKind)
    {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

class AmlTaggedUnion : public AmlTaggedBase
{
public:
    explicit AmlTaggedUnion(AmlClass* parentClass) : AmlTaggedBase(parentClass, TaggedUnionKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

class AmlEnumerator : public AmlClass
{
public:
    struct Entry
    {
        String name;
        std::int64_t value = 0;
        bool hasValue = false;
        Token valueToken;
        explicit Entry(Object* parent) : name(parent) {}
    };

    explicit AmlEnumerator(AmlClass* parentClass) : AmlClass(parentClass, EnumKind) {}
    using AmlClass::parse;
    Object* child(int index) const override;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
    bool isDefinition() const override { return !entries.empty(); }

    // Numbers the entries (a given value, else the previous one plus one, 0
    // first) and builds the name map, which keeps the first value of a name.
    void number();
    // Bisection over the names in StringView order; false when absent.
    bool lookup(std::string_view name, std::int64_t& value) const;

    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::pair<std::string, std::int64_t>> map;
};

// A predefined type (char, int, long, int64, uchar, uint, ulong, uint64,
// float, double); its name is the type keyword.
class AmlValue : public AmlClass
{
public:
    explicit AmlValue(AmlClass* parentClass) : AmlClass(parentClass, ValueKind) {}
    using AmlClass::parse;
    // Reads one number literal of the type into the instance's value (range
    // reports 4003 and 4002 do not fail it); false, without a report, when
    // the current token is not a number.
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;
    bool isDefinition() const override { return false; }
    static bool isPredefined(std::string_view keyword);
};

// char [N]: a string of at most N bytes (longer ones report 4009).
class AmlString : public AmlClass
{
public:
    explicit AmlString(AmlClass* parentClass) : AmlClass(parentClass, CharArrayKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
    bool isDefinition() const override { return false; }
    std::uint32_t maxLength = 0;
};

// "TAG" member: the identifier TAG, then the member if any.
class AmlTagged : public AmlClass
{
public:
    explicit AmlTagged(AmlClass* parentClass) : AmlClass(parentClass, TagKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

// ( member )*: the member as often as it reads, at least once.
class AmlList : public AmlClass
{
public:
    explicit AmlList(AmlClass* parentClass) : AmlClass(parentClass, ListKind) {}
    using AmlClass::parse;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
};

// member [N]: the member N times.
class AmlArray : public AmlClass
{
public:
    explicit AmlArray(AmlClass* parentClass) : AmlClass(parentClass, ArrayKind), dimension(this) {}
    using AmlClass::parse;
    // The dimension at 0, then the rest shifted by one.
    Object* child(int index) const override;
    bool parse(AmlInstance& instance, TokenCursor& cursor) override;
    Integer<unsigned int> dimension;
};

} // namespace A2L
