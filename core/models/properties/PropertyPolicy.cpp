#include "core/models/properties/PropertyPolicy.h"

namespace korr {

namespace property_detail {

String foldCase(const String& text)
{
    return text.lower();
}

} // namespace property_detail

} // namespace korr
