#pragma once
// The A2L keyword classes: one class per keyword of the format (keyword set
// 1.7), named like the keyword (A2L::CHARACTERISTIC, A2L::MEASUREMENT, ...),
// plus the four records COMPU_TAB::VAL, COMPU_VTAB::VAL,
// COMPU_VTAB_RANGE::VAL and VAR_FORBIDDEN_COMB::CRITERION; 198 classes made
// from the table in KeywordTable.inc.
//
// Each class has kKind (its type code), public members named by the table's
// labels (the fixed parameters in file order, then one slot per optional
// child keyword, a Ptr for a child that may occur once, a List for one that
// may occur any number of times, named like the child), and kInfo, the
// description its reading and writing follow (see Block.h, Tagged.h,
// Struct.h). Members are constructed with the keyword object as parent; a
// keyword object is made empty by its slot and filled by read().
//
// A2ML and IF_DATA are the classes of A2ML.h and IF_DATA.h.
// Single-threaded.
#include "ecu/a2l/A2ML.h"
#include "ecu/a2l/Array.h"
#include "ecu/a2l/Block.h"
#include "ecu/a2l/BuiltInEnum.h"
#include "ecu/a2l/IF_DATA.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/List.h"
#include "ecu/a2l/Number.h"
#include "ecu/a2l/Ptr.h"
#include "ecu/a2l/String.h"
#include "ecu/a2l/Struct.h"
#include "ecu/a2l/Tagged.h"

#include <cstdlib>

// The C library's byte-order macro would replace the keyword class of that
// name; code that needs the host's byte order has std::endian.
#undef BYTE_ORDER

namespace A2L {

// The value types of the keyword table.
namespace kw {
using namespace ::A2L;
using identifier = Identifier;
using string = String;
using uint16 = Integer<unsigned short>;
using int16 = Integer<short>;
using uint32 = Integer<unsigned int>;
using int32 = Integer<int>;
using uint64 = Integer<unsigned long long>;
using float64 = Float<double>;
using int32x5 = Array<Integer<int>, 5>;
} // namespace kw

#define A2L_BLOCK(K, code, layout, flags) class K;
#define A2L_KEYWORD(K, code, layout, flags) class K;
#define A2L_FLAG(K, code) class K;
#define A2L_RECORD(Owner, Name, code, layout)
#define A2L_END(K)
#define A2L_END_RECORD(Owner, Name)
#define A2L_NESTED(Name)
#define A2L_PARAM(Label, Type)
#define A2L_RUN(Label, Type, run)
#define A2L_RECORDS(Label, Name, run)
#define A2L_PTR(K)
#define A2L_LIST(K)
#include "ecu/a2l/KeywordTable.inc"
#include "ecu/a2l/KeywordTableEnd.inc"

#define A2L_CLASS_HEAD(code)                                                                       \
public:                                                                                            \
    static constexpr std::uint16_t kKind = code;                                                   \
    static const KeywordInfo kInfo;                                                                \
    const KeywordInfo& info() const override                                                       \
    {                                                                                              \
        return kInfo;                                                                              \
    }
#define A2L_BLOCK(K, code, layout, flags)                                                          \
    class K final : public Block                                                                   \
    {                                                                                              \
        A2L_CLASS_HEAD(code)                                                                       \
        explicit K(Object* parent);                                                                \
        ~K() override;
#define A2L_KEYWORD(K, code, layout, flags)                                                        \
    class K final : public Tagged                                                                  \
    {                                                                                              \
        A2L_CLASS_HEAD(code)                                                                       \
        explicit K(Object* parent);                                                                \
        ~K() override;
#define A2L_FLAG(K, code)                                                                          \
    class K final : public Flag                                                                    \
    {                                                                                              \
        A2L_CLASS_HEAD(code)                                                                       \
        explicit K(Object* parent);                                                                \
        ~K() override;                                                                             \
    };
#define A2L_RECORD(Owner, Name, code, layout)                                                      \
    class Owner::Name final : public Struct                                                        \
    {                                                                                              \
        A2L_CLASS_HEAD(code)                                                                       \
        explicit Name(Object* parent);                                                             \
        ~Name() override;
#define A2L_END(K)                                                                                 \
    }                                                                                              \
    ;
#define A2L_END_RECORD(Owner, Name)                                                                \
    }                                                                                              \
    ;
#define A2L_NESTED(Name) class Name;
#define A2L_PARAM(Label, Type) ::A2L::kw::Type Label{this};
#define A2L_RUN(Label, Type, run) ::A2L::List<::A2L::kw::Type> Label{this};
#define A2L_RECORDS(Label, Name, run) ::A2L::List<Name> Label{this};
#define A2L_PTR(K) ::A2L::Ptr<::A2L::K> K{this};
#define A2L_LIST(K) ::A2L::List<::A2L::K> K{this};
#include "ecu/a2l/KeywordTable.inc"
#undef A2L_CLASS_HEAD
#include "ecu/a2l/KeywordTableEnd.inc"

// The MODULE that encloses an object (its parents, from the object's parent
// up); null when none does.
MODULE* enclosingModule(const Object* object);

// Every keyword class's description, in table order (for tools and tests).
std::span<const KeywordInfo* const> keywordInfos();

} // namespace A2L
