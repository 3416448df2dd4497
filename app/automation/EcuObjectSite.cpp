/*
 * Turns the loosely typed axes argument of a client's call into a list of axis indices.
 * siteFromAxes switches on the variant's type and hands arrays and objects to helpers that read up
 * to three elements or properties, both through the same integer conversion. Unreadable input
 * yields an empty site or zeros, never an error. fitSite pads or cuts a list to a given length.
 */
#include "app/automation/EcuObjectSite.h"

#include "app/automation/AutomationArguments.h"

#include <cmath>

namespace korr::automation {
namespace {

// The korr::Variant integer conversion; false for empty, null or no integer.
bool integerOf(const korr::Variant& value, std::uint32_t& out)
{
    if (value.isEmpty() || value.isNull())
        return false;
    bool ok = false;
    const std::int32_t n = value.toInt(&ok);
    if (!ok)
        return false;
    // A negative value wraps, so -1 becomes 4294967295; out is written only on success.
    out = static_cast<std::uint32_t>(n);
    return true;
}

Site siteOfObject(const Variant& object)
{
    static constexpr const wchar_t* kNames[] = {L"x", L"y", L"z"};
    korr::Variant values[3];
    bool present[3] = {};
    for (int i = 0; i < 3; ++i)
        present[i] = readValueOption(object, kNames[i], values[i]);
    // The highest axis present sets the length: with x and z but no y the count is 3 and the
    // middle index stays 0.
    const std::size_t count = present[2] ? 3 : present[1] ? 2 : present[0] ? 1 : 0;
    Site site(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        if (present[i] && !integerOf(values[i], site[i]))
            site[i] = 0;
    return site;
}

Site siteOfArray(const SafeArray* array)
{
    if (!array || array->bounds.empty())
        return {};
    const std::size_t count = std::min<std::size_t>(array->bounds[0].count, 3);
    Site site(count, 0);
    // Element i of the first dimension, the others at their lower bounds:
    // with the first index fastest, that is the i-th element stored.
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= array->elements.size() || !integerOf(toKorrVariant(array->elements[i]), site[i]))
            break;
    }
    return site;
}

} // namespace

Site siteFromAxes(const Variant* axes)
{
    if (!axes)
        return {};
    const Variant& v = *axes;
    // Tested before the switch because the array flag is combined with the element type, a value
    // no case below would match.
    if (v.vt & VT_ARRAY)
        return siteOfArray(v.parray.get());
    switch (v.vt) {
    case VT_I1:
        return {std::uint32_t(std::int32_t(v.cVal))};
    case VT_I2:
        return {std::uint32_t(std::int32_t(v.iVal))};
    case VT_UI1:
        return {v.bVal};
    case VT_UI2:
        return {v.uiVal};
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return {v.ulVal};
    case VT_I8:
    case VT_UI8:
        return {std::uint32_t(v.ullVal)};
    case VT_R4:
    case VT_R8: {
        const double d = std::trunc(v.vt == VT_R4 ? double(v.fltVal) : v.dblVal);
        // Out of the 32-bit range (or not a number) reads as no index.
        if (!(d >= -2147483648.0 && d <= 4294967295.0))
            return {};
        // Converting a negative double straight to unsigned is undefined, so it goes through the
        // signed type: -1.9 truncates to -1 and becomes 4294967295.
        return {d < 0 ? std::uint32_t(std::int32_t(d)) : std::uint32_t(d)};
    }
    case VT_BOOL:
        return {v.boolVal ? 1u : 0u};
    case VT_BSTR: {
        std::uint32_t index = 0;
        if (integerOf(korr::Variant(v.bstrVal), index))
            return {index};
        return {};
    }
    case VT_DISPATCH:
        return siteOfObject(v);
    default:
        return {};
    }
}

Site fitSite(Site site, std::size_t axisCount)
{
    site.resize(axisCount, 0);
    return site;
}

} // namespace korr::automation
