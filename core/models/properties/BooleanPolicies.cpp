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
    // The shown texts read back in any language.
    const String word = text.trimmed();
    if (word == toText(true) || word == toText(false)) {
        out = word == toText(true);
        return true;
    }
    bool ok = false;
    const bool value = parseBool(text, &ok);
    out = ok && value;
    return true;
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
