#include "analysis/logs/Formatter.h"

namespace lumo {

UserFormatter::UserFormatter(const korr::String& formatText)
{
    engine_.parse(formatText.toUtf8());
}

korr::String& UserFormatter::format(korr::String& out, const korr::TypedNumber& value) const
{
    out = korr::String::fromUtf8(engine_.format(value.value, value.type));
    return out;
}

} // namespace lumo
