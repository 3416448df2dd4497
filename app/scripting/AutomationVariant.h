#pragma once
// A small stand-in for the automation VARIANT that the automation server
// exchanges with scripts: a type tag and one value. The tags and the boolean
// values are those of the automation interfaces, so records convert one to
// one when that server adopts this type.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr::automation {

enum VarType : std::uint16_t
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
};

using VariantBool = std::int16_t;
constexpr VariantBool VARIANT_TRUE = -1;
constexpr VariantBool VARIANT_FALSE = 0;

struct Variant
{
    VarType vt = VT_EMPTY;
    union {
        std::int8_t cVal;
        std::int16_t iVal;
        std::int32_t lVal;
        std::int32_t intVal;
        std::uint8_t bVal;
        std::uint16_t uiVal;
        std::uint32_t ulVal;
        std::uint32_t uintVal;
        float fltVal;
        double dblVal;
        VariantBool boolVal;
    };
    // The text of VT_BSTR (the whole length, embedded NULs included).
    korr::String bstrVal;

    Variant() : dblVal(0) {}

    static Variant ofI4(std::int32_t v)
    {
        Variant r;
        r.vt = VT_I4;
        r.lVal = v;
        return r;
    }
    static Variant ofUI4(std::uint32_t v)
    {
        Variant r;
        r.vt = VT_UI4;
        r.ulVal = v;
        return r;
    }
    static Variant ofR8(double v)
    {
        Variant r;
        r.vt = VT_R8;
        r.dblVal = v;
        return r;
    }
    static Variant ofBool(bool v)
    {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    static Variant ofBstr(korr::String text)
    {
        Variant r;
        r.vt = VT_BSTR;
        r.bstrVal = std::move(text);
        return r;
    }
    static Variant ofNull()
    {
        Variant r;
        r.vt = VT_NULL;
        return r;
    }
};

} // namespace korr::automation
