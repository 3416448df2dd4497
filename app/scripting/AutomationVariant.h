#pragma once
// The automation VARIANT that the automation server and scripts exchange: a
// type tag and one value, with the tags, boolean values and layout rules of
// the automation interfaces.
//
// Ownership follows the model's VariantCopy and VariantClear: a DISPATCH or
// UNKNOWN value holds one reference of its object (a copy adds one, the
// destructor and clear release it); an array is owned and copied deeply; a
// by-reference value (VT_BYREF with its base type) points at a Variant its
// caller owns and never frees it. The referred Variant holds a value of the
// base type, or any value for VT_BYREF|VT_VARIANT.
//
// A null BSTR (the model's null pointer) stays apart from an empty text:
// `bstrNull` is set for it and `bstrVal` is empty.
//
// Copies may be made and dropped on any thread; the objects they count are
// released there.
#include "app/scripting/ComTypes.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr::automation {

enum VarType : std::uint16_t
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_TYPEMASK = 0x0FFF,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

constexpr VarType operator|(VarType a, VarType b)
{
    return VarType(std::uint16_t(a) | std::uint16_t(b));
}
constexpr VarType baseType(VarType vt)
{
    return VarType(vt & VT_TYPEMASK);
}

using VariantBool = std::int16_t;
constexpr VariantBool VARIANT_TRUE = -1;
constexpr VariantBool VARIANT_FALSE = 0;

// A 96-bit scaled integer: the value is (hi32:lo64) / 10^scale, negative
// when sign is 0x80.
struct Decimal
{
    std::uint16_t reserved = 0;
    std::uint8_t scale = 0;
    std::uint8_t sign = 0;
    std::uint32_t hi32 = 0;
    std::uint64_t lo64 = 0;
};

struct SafeArray;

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
        std::int64_t llVal;
        std::uint64_t ullVal;
        std::int64_t cyVal; // currency: the value times 10,000
        double date;        // days since 30 December 1899
        float fltVal;
        double dblVal;
        VariantBool boolVal;
        HRESULT scode;
        ComDispatch* pdispVal; // counted
        ComUnknown* punkVal;   // counted
        Decimal decVal;
        Variant* pvarVal; // the referred value of VT_BYREF, not owned
    };
    // The text of VT_BSTR (the whole length, embedded NULs included).
    korr::String bstrVal;
    // VT_BSTR with the model's null pointer.
    bool bstrNull = false;
    // The elements of a VT_ARRAY value.
    std::unique_ptr<SafeArray> parray;

    Variant() : decVal() {}
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    // Back to VT_EMPTY, releasing what the value holds.
    void clear();
    // The value itself, through any chain of by-reference values (null for a
    // null reference).
    const Variant* dereferenced() const;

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
    static Variant ofI8(std::int64_t v)
    {
        Variant r;
        r.vt = VT_I8;
        r.llVal = v;
        return r;
    }
    static Variant ofUI8(std::uint64_t v)
    {
        Variant r;
        r.vt = VT_UI8;
        r.ullVal = v;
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
    static Variant ofNullBstr()
    {
        Variant r;
        r.vt = VT_BSTR;
        r.bstrNull = true;
        return r;
    }
    static Variant ofNull()
    {
        Variant r;
        r.vt = VT_NULL;
        return r;
    }
    static Variant ofError(HRESULT code)
    {
        Variant r;
        r.vt = VT_ERROR;
        r.scode = code;
        return r;
    }
    // An omitted optional argument, as Invoke passes it.
    static Variant missing() { return ofError(DISP_E_PARAMNOTFOUND); }
    // Takes one more reference of `object` (null stays null).
    static Variant ofDispatch(ComDispatch* object);
    static Variant ofUnknown(ComUnknown* object);
    // Refers to `target` as VT_BYREF|`type` (VT_VARIANT: any value).
    static Variant ofReference(Variant* target, VarType type = VT_VARIANT)
    {
        Variant r;
        r.vt = VT_BYREF | type;
        r.pvarVal = target;
        return r;
    }
    static Variant ofArray(SafeArray array);

private:
    void copyFrom(const Variant& other);
    void takeFrom(Variant& other) noexcept;
};

// The elements of an array value. Each dimension has its element count and
// lower bound; the elements are stored with the first index varying fastest.
struct SafeArray
{
    struct Bound
    {
        std::uint32_t count = 0;
        std::int32_t lowerBound = 0;
    };
    VarType elementType = VT_VARIANT;
    std::vector<Bound> bounds;
    std::vector<Variant> elements;

    // A one-dimensional array of VARIANTs, lower bound 0.
    static SafeArray ofVariants(std::vector<Variant> values);
    // The product of the dimensions' counts (0 for no dimension).
    std::size_t elementCount() const;
};

} // namespace korr::automation
