/*
 * Converts a variant in two steps: readNumber turns the source into one neutral Number (signed,
 * unsigned or real), and that number is then fitted to the target type. changeType follows a
 * by-reference input and settles plain copies, object targets and text targets itself before it
 * takes the numeric path. readNumber and fitInteger set their failure code before they can fail,
 * so the HRESULT is right at each early return. A numeric result is built in a local and moved out
 * only on success, which leaves the output empty on failure.
 */
#include "app/automation/VariantChange.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>

namespace korr::automation {
namespace {

// A value read as one of three numeric forms, kept exact where it can be.
struct Number
{
    enum Form
    {
        Signed,
        Unsigned,
        Real
    } form = Signed;
    // Only the field that `form` names carries the value; the other two stay zero.
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double r = 0;

    // Integers beyond 2^53 can lose their low digits here, so fitInteger compares and casts `s`
    // and `u` directly instead of going through this.
    double real() const { return form == Real ? r : form == Unsigned ? double(u) : double(s); }
};

double decimalValue(const Decimal& d)
{
    // The magnitude is hi32 * 2^64 + lo64, divided by ten to the power of `scale`. With hi32 0,
    // lo64 12345 and scale 2 the result is 123.45.
    double v = double(d.hi32) * 18446744073709551616.0 + double(d.lo64);
    v /= std::pow(10.0, d.scale);
    return (d.sign & 0x80) ? -v : v;
}

bool parseText(const String& text, Number& out)
{
    std::wstring s = text.ToStdWstring();
    const auto first = s.find_first_not_of(L" \t\r\n");
    // A text of blanks alone is no number, which readNumber reports as a type mismatch.
    if (first == std::wstring::npos)
        return false;
    const auto last = s.find_last_not_of(L" \t\r\n");
    s = s.substr(first, last - first + 1);
    const wchar_t* begin = s.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // Whole numbers are tried first so that large ones stay exact. "12" is used up and becomes
    // Signed 12; "12.5" stops at the point, and a number too long for 64 bits sets errno, so both
    // go on to the floating reading.
    const long long asInt = std::wcstoll(begin, &end, 10);
    if (end && *end == 0 && errno == 0) {
        out.form = Number::Signed;
        out.s = asInt;
        return true;
    }
    errno = 0;
    const double asReal = std::wcstod(begin, &end);
    // The whole text must be used up and at least one character read. The finite test refuses
    // "inf", "nan" and an overflow such as "1e999".
    if (!end || *end != 0 || end == begin || !std::isfinite(asReal))
        return false;
    out.form = Number::Real;
    out.r = asReal;
    return true;
}

// The number a value reads as; false with the reason in `hr`.
bool readNumber(const Variant& v, Number& out, HRESULT& hr)
{
    // The reason is set ahead of the switch, so a text that parseText refuses also leaves with it.
    // The signed cases do not touch `form`, so `out` must be a fresh Number.
    hr = DISP_E_TYPEMISMATCH;
    switch (v.vt) {
    case VT_EMPTY:
        out = {};
        return true;
    case VT_I1:
        out.s = v.cVal;
        return true;
    case VT_I2:
        out.s = v.iVal;
        return true;
    case VT_I4:
        out.s = v.lVal;
        return true;
    case VT_INT:
        out.s = v.intVal;
        return true;
    case VT_I8:
        out.s = v.llVal;
        return true;
    case VT_BOOL:
        // True reads as -1 whatever nonzero value boolVal holds.
        out.s = v.boolVal ? -1 : 0;
        return true;
    case VT_UI1:
        out.form = Number::Unsigned;
        out.u = v.bVal;
        return true;
    case VT_UI2:
        out.form = Number::Unsigned;
        out.u = v.uiVal;
        return true;
    case VT_UI4:
        out.form = Number::Unsigned;
        out.u = v.ulVal;
        return true;
    case VT_UINT:
        out.form = Number::Unsigned;
        out.u = v.uintVal;
        return true;
    case VT_UI8:
        out.form = Number::Unsigned;
        out.u = v.ullVal;
        return true;
    case VT_R4:
        out.form = Number::Real;
        out.r = v.fltVal;
        return true;
    case VT_R8:
        out.form = Number::Real;
        out.r = v.dblVal;
        return true;
    case VT_DATE:
        out.form = Number::Real;
        out.r = v.date;
        return true;
    case VT_CY:
        out.form = Number::Real;
        // Currency is a count of ten-thousandths: 12345 reads as 1.2345.
        out.r = double(v.cyVal) / 10000.0;
        return true;
    case VT_DECIMAL:
        out.form = Number::Real;
        out.r = decimalValue(v.decVal);
        return true;
    case VT_BSTR:
        return parseText(v.bstrVal, out);
    default:
        return false;
    }
}

// The integer a number rounds to, within [lo, hi].
template <class T>
bool fitInteger(const Number& n, T& out, HRESULT& hr)
{
    hr = DISP_E_OVERFLOW;
    constexpr long double lo = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<T>::max());
    if (n.form == Number::Real) {
        // Rounding comes before the range check, so for an 8-bit unsigned target 255.4 fits as 255
        // while 255.5 becomes 256 and overflows. In the default rounding mode 2.5 gives 2 and 3.5
        // gives 4.
        const double rounded = std::nearbyint(n.r);
        if (!std::isfinite(rounded) || rounded < lo || rounded > hi)
            return false;
        out = static_cast<T>(rounded);
        return true;
    }
    if (n.form == Number::Unsigned) {
        // An unsigned number cannot lie below the range, so only the upper end is tested.
        if (static_cast<long double>(n.u) > hi)
            return false;
        out = static_cast<T>(n.u);
        return true;
    }
    // For an unsigned target `lo` is 0, so -1 overflows instead of wrapping around.
    if (static_cast<long double>(n.s) < lo || static_cast<long double>(n.s) > hi)
        return false;
    out = static_cast<T>(n.s);
    return true;
}

String numberText(const Number& n)
{
    if (n.form == Number::Signed)
        return String(std::to_wstring(n.s));
    if (n.form == Number::Unsigned)
        return String(std::to_wstring(n.u));
    wchar_t buffer[64];
    // Fifteen significant digits keep the binary tail out of the text: 0.1 prints as "0.1", a
    // third as "0.333333333333333".
    std::swprintf(buffer, 64, L"%.15g", n.r);
    return String(buffer);
}

} // namespace

HRESULT changeType(const Variant& input, VarType to, Variant& out, LCID)
{
    // `out` is emptied before the input is read, so the two must not be the same object.
    out.clear();
    const Variant* in = input.dereferenced();
    if (!in)
        return E_INVALIDARG;
    // This stands before the refusals below, so that VT_NULL, an error or an array can still be
    // copied to its own type.
    if (to == VT_VARIANT || to == in->vt) {
        out = *in;
        return S_OK;
    }
    HRESULT hr = DISP_E_TYPEMISMATCH;
    if (to == VT_DISPATCH || to == VT_UNKNOWN) {
        if (in->vt == VT_EMPTY) {
            out.vt = to;
            out.pdispVal = nullptr;
            return S_OK;
        }
        if (in->vt == VT_DISPATCH && to == VT_UNKNOWN) {
            // A dispatch pointer already is an unknown pointer, so no query is needed in this
            // direction.
            out = Variant::ofUnknown(in->pdispVal);
            return S_OK;
        }
        if (in->vt == VT_UNKNOWN && to == VT_DISPATCH) {
            ComDispatch* dispatch = nullptr;
            if (in->punkVal && succeeded(in->punkVal->QueryInterface(
                                   IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
                out.vt = VT_DISPATCH;
                out.pdispVal = dispatch; // the reference the query added
                return S_OK;
            }
            // A null pointer and a refused query both end as a type mismatch.
            return hr;
        }
        return hr;
    }
    // `out` was cleared at the start and already is the answer, whatever the source holds.
    if (to == VT_EMPTY)
        return S_OK;
    if (to == VT_NULL || to == VT_ERROR || (to & (VT_ARRAY | VT_BYREF)))
        return hr;
    if (to == VT_BSTR) {
        if (in->vt == VT_BOOL) {
            out = Variant::ofBstr(String(in->boolVal ? L"-1" : L"0"));
            return S_OK;
        }
        Number n;
        if (!readNumber(*in, n, hr))
            return hr;
        // An empty value becomes the empty text here, although readNumber reads it as 0.
        out = Variant::ofBstr(in->vt == VT_EMPTY ? String() : numberText(n));
        return S_OK;
    }
    // Only the two words are settled here. Other text goes on to the numeric reading, so "0" gives
    // false, "2" gives true and "yes" is a type mismatch.
    if (to == VT_BOOL && in->vt == VT_BSTR) {
        const String trimmed = String(in->bstrVal).Strip(wxString::both);
        if (trimmed.CmpNoCase(L"true") == 0 || trimmed.CmpNoCase(L"false") == 0) {
            out = Variant::ofBool(trimmed.CmpNoCase(L"true") == 0);
            return S_OK;
        }
    }
    Number n;
    if (!readNumber(*in, n, hr))
        return hr;
    Variant r;
    r.vt = to;
    bool ok = false;
    switch (to) {
    case VT_BOOL:
        r.boolVal = n.real() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        ok = true;
        break;
    case VT_I1:
        ok = fitInteger(n, r.cVal, hr);
        break;
    case VT_I2:
        ok = fitInteger(n, r.iVal, hr);
        break;
    case VT_I4:
        ok = fitInteger(n, r.lVal, hr);
        break;
    case VT_INT:
        ok = fitInteger(n, r.intVal, hr);
        break;
    case VT_I8:
        ok = fitInteger(n, r.llVal, hr);
        break;
    case VT_UI1:
        ok = fitInteger(n, r.bVal, hr);
        break;
    case VT_UI2:
        ok = fitInteger(n, r.uiVal, hr);
        break;
    case VT_UI4:
        ok = fitInteger(n, r.ulVal, hr);
        break;
    case VT_UINT:
        ok = fitInteger(n, r.uintVal, hr);
        break;
    case VT_UI8:
        ok = fitInteger(n, r.ullVal, hr);
        break;
    case VT_R8:
        r.dblVal = n.real();
        ok = true;
        break;
    case VT_DATE:
        r.date = n.real();
        ok = true;
        break;
    case VT_R4: {
        const double d = n.real();
        // Checked before narrowing. An infinity or a NaN fails the comparison too and is reported
        // as an overflow.
        ok = std::fabs(d) <= std::numeric_limits<float>::max();
        if (ok)
            r.fltVal = float(d);
        else
            hr = DISP_E_OVERFLOW;
        break;
    }
    case VT_CY: {
        // 1.23456 scales to 12345.6 and is stored as 12346, that is 1.2346. The bound lies just
        // under 2^63 (about 9.22e18), so the cast below stays in range.
        const double scaled = std::nearbyint(n.real() * 10000.0);
        ok = std::fabs(scaled) < 9.2e18;
        if (ok)
            r.cyVal = std::int64_t(scaled);
        else
            hr = DISP_E_OVERFLOW;
        break;
    }
    default:
        // A target without a case above ends here, such as VT_DECIMAL, which is read as a source
        // only.
        hr = DISP_E_BADVARTYPE;
        break;
    }
    if (!ok)
        return hr;
    out = std::move(r);
    return S_OK;
}

HRESULT changeTypeInPlace(Variant& value, VarType to, LCID locale)
{
    // A separate result is needed because changeType clears its output first; `value` is replaced
    // only once the conversion has succeeded.
    Variant out;
    const HRESULT hr = changeType(value, to, out, locale);
    if (succeeded(hr))
        value = std::move(out);
    return hr;
}

} // namespace korr::automation
