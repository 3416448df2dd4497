#include "app/scripting/AutomationVariant.h"

#include <cstring>

namespace korr::automation {

Variant::Variant(const Variant& other) : decVal()
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : decVal()
{
    takeFrom(other);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other);
        clear();
        takeFrom(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        clear();
        takeFrom(other);
    }
    return *this;
}

Variant::~Variant()
{
    clear();
}

void Variant::clear()
{
    if (vt == VT_DISPATCH && pdispVal)
        pdispVal->Release();
    else if (vt == VT_UNKNOWN && punkVal)
        punkVal->Release();
    parray.reset();
    bstrVal.clear();
    bstrNull = false;
    decVal = Decimal();
    vt = VT_EMPTY;
}

const Variant* Variant::dereferenced() const
{
    const Variant* value = this;
    // A chain of references that loops ends as a null reference.
    for (int depth = 0; value && (value->vt & VT_BYREF); ++depth) {
        if (depth == 64)
            return nullptr;
        value = value->pvarVal;
    }
    return value;
}

void Variant::copyFrom(const Variant& other)
{
    vt = other.vt;
    std::memcpy(static_cast<void*>(&decVal), &other.decVal, sizeof(decVal));
    bstrVal = other.bstrVal;
    bstrNull = other.bstrNull;
    if (other.parray)
        parray = std::make_unique<SafeArray>(*other.parray);
    if (vt == VT_DISPATCH && pdispVal)
        pdispVal->AddRef();
    else if (vt == VT_UNKNOWN && punkVal)
        punkVal->AddRef();
}

void Variant::takeFrom(Variant& other) noexcept
{
    vt = other.vt;
    std::memcpy(static_cast<void*>(&decVal), &other.decVal, sizeof(decVal));
    bstrVal.swap(other.bstrVal);
    bstrNull = other.bstrNull;
    parray = std::move(other.parray);
    // The source gives its reference up without releasing it.
    other.vt = VT_EMPTY;
    other.decVal = Decimal();
    other.bstrVal.clear();
    other.bstrNull = false;
}

Variant Variant::ofDispatch(ComDispatch* object)
{
    Variant r;
    r.vt = VT_DISPATCH;
    r.pdispVal = object;
    if (object)
        object->AddRef();
    return r;
}

Variant Variant::ofUnknown(ComUnknown* object)
{
    Variant r;
    r.vt = VT_UNKNOWN;
    r.punkVal = object;
    if (object)
        object->AddRef();
    return r;
}

Variant Variant::ofArray(SafeArray array)
{
    Variant r;
    r.vt = VT_ARRAY | array.elementType;
    r.parray = std::make_unique<SafeArray>(std::move(array));
    return r;
}

SafeArray SafeArray::ofVariants(std::vector<Variant> values)
{
    SafeArray array;
    array.bounds.push_back({static_cast<std::uint32_t>(values.size()), 0});
    array.elements = std::move(values);
    return array;
}

std::size_t SafeArray::elementCount() const
{
    if (bounds.empty())
        return 0;
    std::size_t count = 1;
    for (const Bound& bound : bounds)
        count *= bound.count;
    return count;
}

} // namespace korr::automation
