/*
 * Both increments go through one helper that parses into a local and assigns the caller's variable
 * only after success; the base of -1 leaves the choice of base to the text itself.
 */
#include "ecu/objects/ObjectIncrements.h"

#include "ecu/objects/MetaObject.h"

namespace vellora {

namespace {

bool integerAttribute(const MetaObject& object, const char* key, std::int64_t& out)
{
    const korr::String text = object.attribute(korr::String(key));
    if (text.empty())
        return false;
    bool ok = false;
    const std::int64_t number = text.toInt64(&ok, -1);
    if (!ok)
        return false;
    out = number;
    return true;
}

} // namespace

bool smallIncrement(const MetaObject& object, std::int64_t& out)
{
    return integerAttribute(object, "small_inc", out);
}

bool largeIncrement(const MetaObject& object, std::int64_t& out)
{
    return integerAttribute(object, "large_inc", out);
}

} // namespace vellora
