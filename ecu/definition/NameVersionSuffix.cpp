/*
 * Cuts a name in two around its last "_v".
 */
#include "ecu/definition/NameVersionSuffix.h"

namespace vellora {

std::optional<NameVersionSuffix> splitVersionSuffix(const korr::String& name)
{
    if (name.length() <= 1)
        return std::nullopt;
    const std::wstring text = name.toStdWString();
    const std::size_t at = text.rfind(L"_v");
    if (at == std::wstring::npos)
        return std::nullopt;
    // For "Fuel_v2" the split is at 4 and the version starts at 6; "Fuel_v" gives an empty
    // version.
    return NameVersionSuffix{korr::String(text.substr(0, at)), korr::String(text.substr(at + 2))};
}

} // namespace vellora
