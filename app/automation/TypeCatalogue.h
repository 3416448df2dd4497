#pragma once
// The automation server's type library as one constant table: the names,
// member ids, vtable slots, parameter types and directions and help strings
// of every automation interface, the enumeration and the coclass.
//
// The form: `typeLibrary()` is one TypeLibraryRow holding its thirteen
// TypeDescription rows in library order. An interface's `members` list one
// MemberRow per vtable slot after the seven base slots (three of IUnknown,
// four of IDispatch), so a property with a get and a put takes two rows that
// share their id; ids count up by one for each new name. Parameters are
// listed in declaration order with their type, the number of pointer levels
// after it ("long*" is 1, "ITXv4Job**" 2) and their direction flags. The
// dispatch of every automation object reads its member rows from here, and
// clients that ask for type information see this table.
//
// The table is constant data, safe on any thread.
#include "app/scripting/ComTypes.h"

#include <cstdint>
#include <span>

namespace korr {

// {BBEB6907-7357-41F7-BAED-C7597D754B7D}
inline constexpr Guid IID_ITXv4FileOptions{
    0xBBEB6907, 0x7357, 0x41F7, {0xBA, 0xED, 0xC7, 0x59, 0x7D, 0x75, 0x4B, 0x7D}};
// {2D901EF8-4D3A-4AC4-AE69-95982CD4A7E2}
inline constexpr Guid IID_ITXv4Script{
    0x2D901EF8, 0x4D3A, 0x4AC4, {0xAE, 0x69, 0x95, 0x98, 0x2C, 0xD4, 0xA7, 0xE2}};
// {E27B94CB-774B-4A2B-9044-F4DB6C51506C}
inline constexpr Guid IID_ITXv4ScriptFunction{
    0xE27B94CB, 0x774B, 0x4A2B, {0x90, 0x44, 0xF4, 0xDB, 0x6C, 0x51, 0x50, 0x6C}};
// {452081F5-4632-4753-BB0C-5B271086F4B0}
inline constexpr Guid IID_ITXv4Ports{
    0x452081F5, 0x4632, 0x4753, {0xBB, 0x0C, 0x5B, 0x27, 0x10, 0x86, 0xF4, 0xB0}};
// {2EAB99B3-8AD5-46AC-9A44-C984ADB00B28}
inline constexpr Guid IID_ITXv4PCLogging{
    0x2EAB99B3, 0x8AD5, 0x46AC, {0x9A, 0x44, 0xC9, 0x84, 0xAD, 0xB0, 0x0B, 0x28}};
// {970DB3A7-3F27-4B46-AEDE-8606612A0CAF}
inline constexpr Guid IID_ITXv4PCLoggingExport{
    0x970DB3A7, 0x3F27, 0x4B46, {0xAE, 0xDE, 0x86, 0x06, 0x61, 0x2A, 0x0C, 0xAF}};
// {B6F1A8DF-0070-4AFD-9498-99849483DD7B}
inline constexpr Guid IID_ITXv4Job{
    0xB6F1A8DF, 0x0070, 0x4AFD, {0x94, 0x98, 0x99, 0x84, 0x94, 0x83, 0xDD, 0x7B}};
// {5662898E-66E7-4552-ACA5-1C5617528A72}
inline constexpr Guid IID_ITXv4OptionsMap{
    0x5662898E, 0x66E7, 0x4552, {0xAC, 0xA5, 0x1C, 0x56, 0x17, 0x52, 0x8A, 0x72}};
// {FE4BEE6E-3E87-4EC2-A3EE-132ABD9BD78A}
inline constexpr Guid IID_ITXv4EcuObject{
    0xFE4BEE6E, 0x3E87, 0x4EC2, {0xA3, 0xEE, 0x13, 0x2A, 0xBD, 0x9B, 0xD7, 0x8A}};
// {071FD93E-51DB-4CCE-A652-246FC852AB89}
inline constexpr Guid IID_ITXv4Ecu{
    0x071FD93E, 0x51DB, 0x4CCE, {0xA6, 0x52, 0x24, 0x6F, 0xC8, 0x52, 0xAB, 0x89}};
// {7F3C9A2E-5B1D-4E8A-9C64-2D0B7E51A9F3}
inline constexpr Guid IID_ITXv4Application{
    0x7F3C9A2E, 0x5B1D, 0x4E8A, {0x9C, 0x64, 0x2D, 0x0B, 0x7E, 0x51, 0xA9, 0xF3}};
// {8B176ECF-7613-4956-8021-630BD559C710}
inline constexpr Guid CLSID_Application{
    0x8B176ECF, 0x7613, 0x4956, {0x80, 0x21, 0x63, 0x0B, 0xD5, 0x59, 0xC7, 0x10}};
// {2E9D4EAF-B05F-4826-B893-243EEF29594D}
inline constexpr Guid LIBID_TXv4{
    0x2E9D4EAF, 0xB05F, 0x4826, {0xB8, 0x93, 0x24, 0x3E, 0xEF, 0x29, 0x59, 0x4D}};

} // namespace korr

namespace korr::automation {

enum class MemberKind : std::uint8_t
{
    Method,
    PropertyGet,
    PropertyPut,
};

enum class ParamType : std::uint8_t
{
    Long,         // 32-bit signed (VT_I4)
    Int,          // VT_INT
    UInt,         // VT_UINT
    UInt64,       // VT_UI8
    Double,       // VT_R8
    Bool,         // VARIANT_BOOL
    Bstr,         // BSTR
    Variant,      // VARIANT
    Dispatch,     // IDispatch
    VariantArray, // SAFEARRAY(VARIANT)
    Interface,    // an interface of this library, named by typeName
    Enumeration,  // the enumeration of this library, named by typeName
};

enum ParamFlag : unsigned
{
    In = 0x1,
    Out = 0x2,
    Retval = 0x4,
    Optional = 0x8,
};

struct ParamRow
{
    const char* name; // empty for a put's value
    ParamType type;
    const char* typeName; // Interface and Enumeration only, else null
    int indirection;
    unsigned flags; // ParamFlag bits
};

struct MemberRow
{
    DISPID id;
    MemberKind kind;
    const char* name;
    std::span<const ParamRow> params;
    const char* help; // empty when the member has none
};

struct ConstantRow
{
    const char* name;
    std::int32_t value;
};

enum class DescriptionKind : std::uint8_t
{
    Interface,
    Enumeration,
    CoClass,
};

// The type flags the library gives its descriptions.
enum TypeFlag : unsigned
{
    AppObject = 0x1,
    CanCreate = 0x2,
    PredeclaredId = 0x8,
    Dual = 0x40,
    OleAutomation = 0x100,
    Dispatchable = 0x1000,
};

struct TypeDescription
{
    DescriptionKind kind;
    const char* name;
    Guid guid; // the IID or CLSID; none for the enumeration
    unsigned typeFlags;
    std::span<const MemberRow> members;      // interfaces
    std::span<const ConstantRow> constants;  // the enumeration
    std::span<const char* const> interfaces; // the coclass's, the default first
};

struct TypeLibraryRow
{
    const char* name;
    Guid libid;
    int majorVersion;
    int minorVersion;
    LCID locale;
    std::span<const TypeDescription> descriptions;
};

// The IUnknown and IDispatch slots before an interface's own members.
inline constexpr int kBaseSlots = 7;

const TypeLibraryRow& typeLibrary();
// The interface of that IID, or null.
const TypeDescription* findInterface(const Guid& iid);
// The description of that name (exact), or null.
const TypeDescription* findDescription(const char* name);
// The vtable slot of a member row of `description`.
int slotOf(const TypeDescription& description, const MemberRow& member);

} // namespace korr::automation
