#include "ecu/transactions/EcuTextFunctions.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vellora {

namespace {

// Major and minor of a version text, or VersionParseException.
std::pair<int, int> coProVersionParts(const korr::String& text)
{
    const std::wstring chars = text.ToStdWstring();
    auto digit = [&](std::size_t i) { return chars[i] >= L'0' && chars[i] <= L'9'; };
    if (chars.size() != 5 || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        throw VersionParseException();
    auto value = [&](std::size_t i) {
        return int(chars[i] - L'0') * 10 + int(chars[i + 1] - L'0');
    };
    return {value(0), value(3)};
}

} // namespace

bool coProVersionNotLower(const korr::String& a, const korr::String& b)
{
    const auto [majorA, minorA] = coProVersionParts(a);
    const auto [majorB, minorB] = coProVersionParts(b);
    if (majorA != majorB)
        return majorA > majorB;
    return minorA >= minorB;
}

} // namespace vellora
