#include "ecu/transactions/EcuTextFunctions.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vellora {

korr::String byteSizeText(std::uint64_t bytes)
{
    if (bytes < 1024)
        return korr::String(korr::translate("%0 B")).arg(korr::String(std::to_string(bytes))).str();
    static const char* const kUnits[] = {"%0 KiB", "%0 MiB", "%0 GiB", "%0 TiB"};
    int unit = 0;
    double divisor = 1024.0;
    while (unit < 3 && bytes >= std::uint64_t(divisor * 1024.0)) {
        divisor *= 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(bytes) / divisor);
    return korr::String(korr::translate(kUnits[unit])).arg(korr::String(text)).str();
}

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
