/*
 * Turns the keyword table into the constructors, destructors and constant descriptions of the
 * keyword classes. The table is included twice under different macro definitions: the first pass
 * builds one member array and one kInfo per class, the second collects the addresses of those
 * kInfo objects into a list in table order. Compile-time helpers split each member array into
 * parameters and slots and sort the slot names for lookup. The descriptions reach live objects
 * through small generated functions, one that creates an object and one per member that finds it
 * inside its owner.
 */
#include "ecu/a2l/Keywords.h"

#include <algorithm>
#include <array>

namespace A2L {
namespace keyword_tables {

// One instance per class gives all of them the same plain function type, which KeywordInfo::make
// can store. The caller must take over the returned object.
template <class C>
Composite* makeKeyword(Object* parent)
{
    return new C(parent);
}

// The member pointer is a template argument, so each member gets its own function whose address is
// a compile-time constant. The downcast is unchecked: owner must really be a C. The result points
// into the owner and lives only as long as it does.
template <class C, class M, M C::*P>
Object* memberOf(const Object* owner)
{
    return const_cast<M*>(&(static_cast<const C*>(owner)->*P));
}

// Byte order of names without zero bytes, as StringView::compare orders them.
constexpr bool nameBefore(const char* a, const char* b)
{
    // Testing only a for its end is enough: if b ends first, the characters differ and the loop
    // stops.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // A prefix sorts first, as its zero byte is the smallest: COMPU_TAB comes before
    // COMPU_TAB_REF. "_" is above the capitals, so ADDRESS_TYPE precedes ADDR_EPK. Equal names
    // give false, as std::sort requires.
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// Counts the rows before the first slot or the closing null row. The slots are then taken as one
// block starting at this index, so a table must list its parameters before its slots. With rows
// parameter, slot, parameter, slot this gives 1 and countSlots 2, and the slot range would cover
// the second parameter and miss the last slot.
constexpr std::size_t countParams(const kw::Member* m)
{
    std::size_t n = 0;
    while (m[n].name && !m[n].slot)
        ++n;
    return n;
}

constexpr std::size_t countSlots(const kw::Member* m)
{
    std::size_t n = 0;
    for (; m->name; ++m)
        n += m->slot ? 1 : 0;
    return n;
}

template <std::size_t N>
constexpr std::array<kw::ChildEntry, N> childTable(const kw::Member* slots)
{
    std::array<kw::ChildEntry, N> table{};
    // The slot number is stored before sorting, so it survives the reordering: slots UNIT, A2ML
    // become {A2ML, 1}, {UNIT, 0}. The cast loses nothing, since the static_assert on kSlots keeps
    // the numbers below 255.
    for (std::size_t i = 0; i < N; ++i)
        table[i] = {slots[i].name, static_cast<std::uint8_t>(i)};
    std::sort(table.begin(), table.end(), [](const kw::ChildEntry& a, const kw::ChildEntry& b) {
        return nameBefore(a.name, b.name);
    });
    return table;
}

// The order in which a new MODULE writes its children.
constexpr const char* kModuleWriteOrder[] = {"A2ML",
                                             "IF_DATA",
                                             "MOD_PAR",
                                             "MOD_COMMON",
                                             "RECORD_LAYOUT",
                                             "MEASUREMENT",
                                             "CHARACTERISTIC",
                                             "AXIS_PTS",
                                             "BLOB",
                                             "COMPU_METHOD",
                                             "COMPU_TAB",
                                             "COMPU_VTAB",
                                             "COMPU_VTAB_RANGE",
                                             "FRAME",
                                             "FUNCTION",
                                             "GROUP",
                                             "INSTANCE",
                                             "TRANSFORMER",
                                             "TYPEDEF_AXIS",
                                             "TYPEDEF_BLOB",
                                             "TYPEDEF_CHARACTERISTIC",
                                             "TYPEDEF_MEASUREMENT",
                                             "TYPEDEF_STRUCTURE",
                                             "UNIT",
                                             "USER_RIGHTS",
                                             "VARIANT_CODING"};

// The flag selects the MODULE order whatever the class, so another class that sets it would get
// this same list.
constexpr std::span<const char* const> writeOrderFor(std::uint8_t flags)
{
    return (flags & kw::OwnWriteOrder) ? std::span<const char* const>(kModuleWriteOrder)
                                       : std::span<const char* const>();
}

} // namespace keyword_tables

// Descriptions: one namespace per class with its member table.
#define A2L_DESCRIBE(Tag, Class, text, code, form, layout, flags)                                  \
    namespace keyword_tables::Tag {                                                                \
    using Self = ::A2L::Class;                                                                     \
    constexpr const char* kName = text;                                                            \
    constexpr std::uint16_t kCode = code;                                                          \
    constexpr kw::Form kForm = kw::Form::form;                                                     \
    constexpr std::uint8_t kLayout = kw::layout;                                                   \
    constexpr std::uint8_t kFlags = flags;                                                         \
    constexpr kw::Member kMembers[] = {
// Closes the array that A2L_DESCRIBE left open. The null row stops the counting functions and
// keeps the array non-empty for a class without members. kInfo is defined after the tag's
// namespace is closed, because a static member must be defined in a namespace that encloses its
// class.
#define A2L_DESCRIBE_END(Tag)                                                                      \
    {                                                                                              \
        nullptr, nullptr, kw::Run::Single, false, false                                            \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    constexpr std::size_t kParams = countParams(kMembers);                                         \
    constexpr std::size_t kSlots = countSlots(kMembers);                                           \
    constexpr auto kChildren = childTable<kSlots>(kMembers + kParams);                             \
    static_assert(kSlots < 256);                                                                   \
    }                                                                                              \
    const KeywordInfo keyword_tables::Tag::Self::kInfo = {                                         \
        keyword_tables::Tag::kName,                                                                \
        keyword_tables::Tag::kCode,                                                                \
        keyword_tables::Tag::kForm,                                                                \
        keyword_tables::Tag::kLayout,                                                              \
        keyword_tables::Tag::kFlags,                                                               \
        std::span<const kw::Member>(keyword_tables::Tag::kMembers, keyword_tables::Tag::kParams),  \
        std::span<const kw::Member>(keyword_tables::Tag::kMembers + keyword_tables::Tag::kParams,  \
                                    keyword_tables::Tag::kSlots),                                  \
        std::span<const kw::ChildEntry>(keyword_tables::Tag::kChildren),                           \
        keyword_tables::writeOrderFor(keyword_tables::Tag::kFlags),                                \
        &keyword_tables::makeKeyword<keyword_tables::Tag::Self>};

// Constructor and destructor are defined here and not in the class, since a slot may name a class
// that is only forward-declared where the header uses it; here all of them are complete.
#define A2L_BLOCK(K, code, layout, flags)                                                          \
    K::K(Object* parent) : Block(parent, kKind) {}                                                 \
    K::~K() = default;                                                                             \
    A2L_DESCRIBE(K, K, #K, code, Block, layout, flags)
#define A2L_KEYWORD(K, code, layout, flags)                                                        \
    K::K(Object* parent) : Tagged(parent, kKind) {}                                                \
    K::~K() = default;                                                                             \
    A2L_DESCRIBE(K, K, #K, code, Keyword, layout, flags)
// A flag has no member rows and no A2L_END in the table, so it closes its own description; both
// counts are 0 and its spans are empty.
#define A2L_FLAG(K, code)                                                                          \
    K::K(Object* parent) : Flag(parent, kKind) {}                                                  \
    K::~K() = default;                                                                             \
    A2L_DESCRIBE(K, K, #K, code, Flag, None, 0)                                                    \
    A2L_DESCRIBE_END(K)
// The tag joins owner and name, as in COMPU_TAB_VAL, because several owners have a record called
// VAL and their namespaces would otherwise collide.
#define A2L_RECORD(Owner, Name, code, layout)                                                      \
    Owner::Name::Name(Object* parent) : Struct(parent, kKind) {}                                   \
    Owner::Name::~Name() = default;                                                                \
    A2L_DESCRIBE(Owner##_##Name, Owner::Name, #Owner "::" #Name, code, Record, layout, 0)
#define A2L_END(K) A2L_DESCRIBE_END(K)
#define A2L_END_RECORD(Owner, Name) A2L_DESCRIBE_END(Owner##_##Name)
#define A2L_NESTED(Name)
// The label serves as both the text and the member's name, so the two cannot drift apart. Self is
// the alias set by the enclosing A2L_DESCRIBE.
#define A2L_PARAM(Label, Type)                                                                     \
    {#Label, &memberOf<Self, ::A2L::kw::Type, &Self::Label>, kw::Run::Single, false, false},
#define A2L_RUN(Label, Type, run)                                                                  \
    {#Label, &memberOf<Self, ::A2L::List<::A2L::kw::Type>, &Self::Label>, kw::Run::run, false,     \
     true},
#define A2L_RECORDS(Label, Name, run)                                                              \
    {#Label, &memberOf<Self, ::A2L::List<Self::Name>, &Self::Label>, kw::Run::run, false, true},
// A slot's member has the same name as its class, so the class is written ::A2L::K and the member
// &Self::K.
#define A2L_PTR(K)                                                                                 \
    {#K, &memberOf<Self, ::A2L::Ptr<::A2L::K>, &Self::K>, kw::Run::Single, true, false},
#define A2L_LIST(K)                                                                                \
    {#K, &memberOf<Self, ::A2L::List<::A2L::K>, &Self::K>, kw::Run::Single, true, true},
#include "ecu/a2l/KeywordTable.inc"
#include "ecu/a2l/KeywordTableEnd.inc"

namespace {

// In the second pass a class's opening row leaves just the address of its description, and the
// member and end rows expand to nothing.
#define A2L_BLOCK(K, code, layout, flags) &K::kInfo,
#define A2L_KEYWORD(K, code, layout, flags) &K::kInfo,
#define A2L_FLAG(K, code) &K::kInfo,
#define A2L_RECORD(Owner, Name, code, layout) &Owner::Name::kInfo,
#define A2L_END(K)
#define A2L_END_RECORD(Owner, Name)
#define A2L_NESTED(Name)
#define A2L_PARAM(Label, Type)
#define A2L_RUN(Label, Type, run)
#define A2L_RECORDS(Label, Name, run)
#define A2L_PTR(K)
#define A2L_LIST(K)
const KeywordInfo* const kAllKeywordInfos[] = {
#include "ecu/a2l/KeywordTable.inc"
};
#include "ecu/a2l/KeywordTableEnd.inc"

} // namespace

std::span<const KeywordInfo* const> keywordInfos()
{
    return kAllKeywordInfos;
}

// The search starts at the parent, so a MODULE passed in is not its own answer, and a null object
// gives null. The nearest match wins. The cast relies on MODULE::kKind being reported by MODULE
// objects alone.
MODULE* enclosingModule(const Object* object)
{
    for (Object* p = object ? object->parent() : nullptr; p; p = p->parent())
        if (p->kind() == MODULE::kKind)
            return static_cast<MODULE*>(p);
    return nullptr;
}

} // namespace A2L
