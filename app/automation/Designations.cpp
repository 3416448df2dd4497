#include "app/automation/Designations.h"

#include "app/automation/AutomationArguments.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

namespace korr::automation {

bool isNumberKind(const korr::Variant& value)
{
    const auto kind = static_cast<std::uint32_t>(value.kind());
    return kind >= 3 && kind <= 11;
}

TabDesignation tabDesignationOf(const Variant& tab)
{
    TabDesignation out;
    const Variant* value = tab.dereferenced();
    if (!value || value->vt == VT_NULL)
        return out;
    const korr::Variant which = toKorrVariant(*value);
    if (isNumberKind(which)) {
        out.kind = TabDesignation::Kind::Index;
        out.index = which.toInt();
        return out;
    }
    // Only the null value means the current tab; an empty one is a text.
    out.kind = TabDesignation::Kind::Text;
    out.text = which.isEmpty() || which.isNull() ? String() : which.toString();
    return out;
}

std::optional<std::int32_t> windowIdOfText(const String& text)
{
    const std::wstring digits = text.ToStdWstring();
    if (digits.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(digits.c_str(), &end, 10);
    if (errno != 0 || !end || end == digits.c_str() || *end != L'\0')
        return std::nullopt;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace korr::automation
