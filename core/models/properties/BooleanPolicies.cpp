#include "core/models/properties/BooleanPolicies.h"

namespace korr {

// ---------------------------------------------------------------------------
// Booleans
// ---------------------------------------------------------------------------

String YesNoPolicy::toText(bool value)
{
    return translate(value ? "Yes" : "No");
}

bool YesNoPolicy::fromText(const String& text, bool& out)
{
    bool ok = false;
    const bool value = parseBool(text, &ok);
    if (ok)
        out = value;
    return ok;
}

bool YesNoPolicy::fromVariant(const Variant& v, bool& out)
{
    bool ok = false;
    out = v.toBool(&ok);
    return ok;
}

bool BoolPropertyPolicy::fromText(const String& text, bool& out)
{
    return YesNoPolicy::fromText(text, out);
}

bool BoolPropertyPolicy::fromVariant(const Variant& v, bool& out)
{
    return YesNoPolicy::fromVariant(v, out);
}

} // namespace korr
