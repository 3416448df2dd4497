#include "core/units/UnitRef.h"

namespace korr::units {

UnitRef UnitRef::fromScriptId(const String& text)
{
    const std::size_t first = text.find(L':');
    if (first == String::npos)
        return UnitRef(text);
    UnitRef ref;
    ref.quantity = text.mid(0, static_cast<std::ptrdiff_t>(first));
    const String rest = text.substrFrom(first + 1);
    const std::size_t second = rest.find(L':');
    if (second == String::npos) {
        ref.unit = rest;
    } else {
        ref.unit = rest.mid(0, static_cast<std::ptrdiff_t>(second));
        ref.group = rest.substrFrom(second + 1);
    }
    return ref;
}

String UnitRef::scriptId() const
{
    if (quantity.empty() && group.empty())
        return unit;
    String text = quantity + L":" + unit;
    if (!group.empty())
        text += L":" + group;
    return text;
}

bool UnitRef::operator<(const UnitRef& other) const
{
    if (quantity != other.quantity)
        return quantity < other.quantity;
    if (unit != other.unit)
        return unit < other.unit;
    return group < other.group;
}

} // namespace korr::units
