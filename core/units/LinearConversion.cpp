#include "core/units/LinearConversion.h"

#include "core/foundation/archive/Archive.h"

namespace korr::units {

LinearConversion LinearConversion::inverse() const
{
    if (isIdentity())
        return *this;
    const double d = m == 0.0 ? 1.0 : m;
    return LinearConversion{1.0 / d, -c / d};
}

LinearConversion LinearConversion::compose(const LinearConversion& first) const
{
    if (isIdentity())
        return first;
    if (first.isIdentity())
        return *this;
    return LinearConversion{m * first.m, m * first.c + c};
}

void LinearConversion::serialize(Archive& archive)
{
    transferAttribute(archive, L"m", m);
    transferAttribute(archive, L"c", c);
}

} // namespace korr::units
