#pragma once
// The model's VariantChangeType for the types the automation server speaks:
// the signed and unsigned integers, the floating types, currency, date,
// decimal, boolean and text, by the model's rules. A by-reference value is
// read through its reference. Integers from floating values round to the
// nearest, ties to even; a value outside the target's range is
// DISP_E_OVERFLOW. A text converts to a number when it reads as one (blanks
// around it allowed), to a boolean also from "True" and "False" in any case.
// A boolean becomes the text "-1" or "0". VT_EMPTY converts to zero, false,
// the empty text and a null object; VT_NULL, errors, objects and arrays
// convert to nothing but their own type (DISP_E_TYPEMISMATCH), VT_VARIANT
// copies. The locale is the neutral one for every locale given.
//
// Pure functions, any thread.
#include "app/scripting/AutomationVariant.h"

namespace korr::automation {

// `out` receives the converted value; on failure it is VT_EMPTY.
HRESULT changeType(const Variant& in, VarType to, Variant& out, LCID locale = 0);
// The same, in place (the value stays as it was on failure).
HRESULT changeTypeInPlace(Variant& value, VarType to, LCID locale = 0);

} // namespace korr::automation
